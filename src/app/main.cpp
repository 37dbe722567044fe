#include "app/NyroAppDelegate.h"
#include "app/NyroInstanceChannel.h"
#include "app/NyroInstanceCommand.h"
#include "platform/linux/NyroGraphicalSession.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QIcon>
#include <QUrl>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <optional>

namespace {
void setIdentity()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Dalmerot"));
    QCoreApplication::setApplicationName(QStringLiteral("nyro"));
    QCoreApplication::setApplicationVersion(QStringLiteral(NYRO_VERSION));
}

// The command line, one entry per option; the help lists them in this order.
struct Option {
    const char *name;
    const char *help;
};
constexpr Option options[] = {
    {"settings", "Open Nyro's settings (in the running instance, if there is one)."},
    {"shelf", "Put the files named after it on the shelf (of the running instance, if there is one)."},
    {"state", "Print the running instance's state as JSON; exit 1 if Nyro is not running."},
    {"version", "Print the version."},
    {"help", "Show this help."},
};

void printHelp()
{
    std::puts("Dalmerot Nyro: a panel of everyday tools around the screen's notch.\n\n"
              "Usage: nyro [option] | nyro --shelf FILE...\n"
              "  (none)      Start Nyro, or open the panel of the one already running.");
    for (const Option &o : options)
        std::printf("  --%-9s %s\n", o.name, o.help);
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

// The command that shelves files: their absolute paths as one JSON array. A file manager may hand
// over file: URLs; a name that is not there is reported and left out.
std::optional<QByteArray> shelfCommand(const QStringList &arguments, bool &allThere)
{
    QStringList paths;
    allThere = true;
    for (const QString &argument : arguments) {
        const QUrl url(argument);
        const QString path = url.isLocalFile() ? url.toLocalFile() : argument;
        const QFileInfo info(path);
        if (!info.exists()) {
            std::fprintf(stderr, "nyro: no such file: %s\n", qPrintable(argument));
            allThere = false;
            continue;
        }
        paths.append(info.absoluteFilePath());
    }
    if (!allThere && paths.isEmpty())
        return std::nullopt;
    return NyroInstanceCommand::shelf(paths);
}
} // namespace

int main(int argc, char *argv[])
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    setIdentity();

    QCommandLineParser parser;
    for (const Option &o : options)
        parser.addOption(QCommandLineOption(QString::fromLatin1(o.name)));
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const bool parsed = parser.parse(arguments);
    const bool shelving = parsed && parser.isSet(QStringLiteral("shelf"));
    if (!parsed || (!shelving && !parser.positionalArguments().isEmpty())) {
        const QString error = parser.errorText().isEmpty()
                                  ? QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().constFirst())
                                  : parser.errorText();
        std::fprintf(stderr, "nyro: %s\nTry 'nyro --help'.\n", qPrintable(error));
        return 2;
    }
    // What needs no window answers before Qt looks for a display.
    if (parser.isSet(QStringLiteral("help"))) {
        printHelp();
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        std::printf("nyro %s\n", NYRO_VERSION);
        return 0;
    }
    if (parser.isSet(QStringLiteral("state"))) {
        QCoreApplication app(argc, argv);
        return printState();
    }

    QByteArray command = parser.isSet(QStringLiteral("settings")) ? "settings" : "open";
    bool allThere = true;
    if (shelving && !parser.positionalArguments().isEmpty()) {
        const auto shelf = shelfCommand(parser.positionalArguments(), allThere);
        if (!shelf)
            return 1;
        command = *shelf;
    }

    // The global pointer and window placement need X11; under Wayland Nyro runs through XWayland.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    if (qgetenv("QT_QPA_PLATFORM").startsWith("xcb")) {
        const QString problem = NyroGraphicalSession::x11Problem();
        if (!problem.isEmpty()) {
            std::fprintf(stderr, "Nyro needs a graphical session: X11, or XWayland in a Wayland session; %s\n",
                         qPrintable(problem));
            return 1;
        }
    }

    QApplication app(argc, argv);
    // Outside a full desktop session Qt picks no icon theme, and shelf tiles would all look alike.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == u"hicolor")
        QIcon::setThemeName(QStringLiteral("Adwaita"));

    // A second launch hands over to the running instance.
    if (NyroInstanceChannel::send(command))
        return allThere ? 0 : 1;

    NyroAppDelegate delegate;
    NyroInstanceChannel channel;
    if (!channel.listen([&delegate](const QByteArray &c) { return delegate.handleInstanceCommand(c); })) {
        // Another instance is starting at this very moment; let it have the command.
        for (int attempt = 0; attempt < 10; ++attempt) {
            if (NyroInstanceChannel::send(command, 300))
                return allThere ? 0 : 1;
        }
        std::fputs("nyro: another instance holds the lock but does not answer.\n", stderr);
        return 1;
    }
    delegate.applicationDidFinishLaunching();
    if (command == "settings")
        delegate.openSettings();
    else if (NyroInstanceCommand::parse(command).kind == NyroInstanceCommand::Kind::shelf)
        delegate.handleInstanceCommand(command);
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
