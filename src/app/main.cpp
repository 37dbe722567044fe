#include "app/NyroAppDelegate.h"
#include "app/NyroInstanceChannel.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QIcon>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>

namespace {
void setIdentity()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Dalmerot"));
    QCoreApplication::setApplicationName(QStringLiteral("nyro"));
    QCoreApplication::setApplicationVersion(QStringLiteral(NYRO_VERSION));
}

// `nyro --state` needs no display: it only asks the running instance.
int printState()
{
    const auto answer = NyroInstanceChannel::send("state");
    if (!answer || answer->isEmpty()) {
        std::fputs("nyro: Nyro is not running.\n", stderr);
        return 1;
    }
    std::fwrite(answer->constData(), 1, size_t(answer->size()), stdout);
    return 0;
}
} // namespace

int main(int argc, char *argv[])
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--state") == 0) {
            QCoreApplication app(argc, argv);
            setIdentity();
            return printState();
        }
    }

    // The global pointer and window placement need X11; under Wayland Nyro runs through XWayland.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication app(argc, argv);
    setIdentity();
    // Outside a full desktop session Qt picks no icon theme, and shelf tiles would all look alike.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == u"hicolor")
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Dalmerot Nyro: a panel of everyday tools around the screen's notch."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption({QStringLiteral("settings"), QStringLiteral("Open the panel on its settings.")});
    parser.addOption({QStringLiteral("state"), QStringLiteral("Print the running instance's state as JSON.")});
    parser.process(app);
    const QByteArray command = parser.isSet(QStringLiteral("settings")) ? "settings" : "open";

    // A second launch hands over to the running instance.
    if (NyroInstanceChannel::send(command))
        return 0;

    NyroAppDelegate delegate;
    NyroInstanceChannel channel;
    if (!channel.listen([&delegate](const QByteArray &c) { return delegate.handleInstanceCommand(c); })) {
        // Another instance is starting at this very moment; let it have the command.
        for (int attempt = 0; attempt < 10; ++attempt) {
            if (NyroInstanceChannel::send(command, 300))
                return 0;
        }
        std::fputs("nyro: another instance holds the lock but does not answer.\n", stderr);
        return 1;
    }
    delegate.applicationDidFinishLaunching();
    if (command == "settings")
        delegate.openSettings();
    // For the start-up benchmark: report the first event-loop turn and leave.
    if (qEnvironmentVariableIsSet("NYRO_EXIT_AFTER_START")) {
        QTimer::singleShot(0, &app, [&sinceStart] {
            std::printf("start-up ms: %.1f\n", sinceStart.nsecsElapsed() / 1e6);
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    }
    return app.exec();
}
