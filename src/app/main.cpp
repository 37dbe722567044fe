#include "app/NyroAppDelegate.h"
#include "app/NyroInstanceChannel.h"
#include "app/NyroInstanceCommand.h"
#include "app/NyroSessionEnd.h"
#include "core/NyroLanguage.h"
#include "platform/NyroLocalFile.h"
#include "platform/linux/display/NyroDisplayPlatform.h"
#include "platform/linux/display/NyroGraphicalSession.h"
#include "platform/linux/config/NyroJsonDefaults.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QIcon>
#include <QUrl>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <optional>
#include <vector>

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
    {"state", "Print the running instance's state as JSON; exit 1 if Nyro is not running, 3 if it does not answer within 3 s."},
    {"quit", "Quit the running instance; exit 1 if Nyro is not running."},
    {"xwayland", "Keep the panel on XWayland in a Wayland session (also NYRO_XWAYLAND=1)."},
    {"version", "Print the version."},
    {"help", "Show this help."},
};

void printHelp()
{
    std::puts("Dalmerot Nyro: a panel of everyday tools around the screen's notch.\n\n"
              "Usage: nyro [option] | nyro --shelf FILE...\n"
              "  (none)      Start Nyro, or open the panel of the one already running (it stays open).\n"
              "  A right click on the panel opens Nyro's menu, for desktops without a tray.");
    for (const Option &o : options)
        std::printf("  --%-9s %s\n", o.name, o.help);
}

// `nyro --state` needs no display: it only asks the running instance. No one listening means it is not
// running; a listener that gives no answer in time is a running instance that is busy or stuck.
int printState()
{
    const auto answer = NyroInstanceChannel::send("state");
    // No connection, but the lock is held: running, with its queue full all that time.
    if (!answer && !NyroInstanceChannel::isHeld()) {
        std::fputs("nyro: Nyro is not running.\n", stderr);
        return 1;
    }
    if (!answer || answer->isEmpty()) {
        std::fputs("nyro: Nyro is running but did not answer within 3 s.\n", stderr);
        return 3;
    }
    std::fwrite(answer->constData(), 1, size_t(answer->size()), stdout);
    return 0;
}

// `nyro --quit` returns once the instance has let go of its lock, so a launch right after it starts afresh.
int quitInstance()
{
    if (!NyroInstanceChannel::send("quit")) {
        std::fputs("nyro: Nyro is not running.\n", stderr);
        return 1;
    }
    QElapsedTimer clock;
    clock.start();
    while (NyroInstanceChannel::isHeld()) {
        if (clock.elapsed() > 10000) {
            std::fputs("nyro: the running instance did not quit within 10 seconds.\n", stderr);
            return 1;
        }
        QThread::msleep(50);
    }
    return 0;
}

QString displaySentence(const QString &problem)
{
    return QStringLiteral("Nyro needs a graphical session: X11, or XWayland in a Wayland session; %1").arg(problem);
}

// Said when Qt cannot load the platform plugin, in the language chosen in the settings: read straight from
// the settings file, since nothing else runs yet, and never written.
QString missingPluginSentence()
{
    // The display may have gone between our look at it and Qt's.
    if (const QString problem = NyroGraphicalSession::x11Problem(); !problem.isEmpty())
        return displaySentence(problem);
    QString selection = NyroLanguage::automatic;
    QFile file(NyroJsonDefaults::standardPath());
    if (file.open(QIODevice::ReadOnly)) {
        const QJsonValue stored = QJsonDocument::fromJson(file.read(1 << 24)).object().value(NyroLanguage::defaultsKey);
        // Plain, or in the earlier form wrapped in its kind.
        const QJsonValue value = stored.isObject() ? stored.toObject().value(QStringLiteral("string")) : stored;
        if (value.isString())
            selection = value.toString();
    }
    const QString code = NyroLanguage::resolvedCode(selection);
    return NyroLanguage::text(QStringLiteral("Nyro cannot start: Qt's X11 platform plugin (xcb) is missing or "
                                             "cannot be loaded. On Debian it comes with the package libqt6gui6."),
                              code);
}

// The command that shelves files: their absolute paths as one JSON array. A file manager may hand
// over file: URLs; a name that is not there is reported and left out. Names keep their bytes.
std::optional<QByteArray> shelfCommand(const QStringList &arguments, bool &allThere)
{
    QStringList paths;
    allThere = true;
    for (const QString &argument : arguments) {
        const std::optional<QString> path = argument.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)
                                                ? NyroLocalFile::path(QUrl(argument))
                                                : std::optional<QString>(argument);
        if (!path || !NyroLocalFile::exists(*path)) {
            std::fprintf(stderr, "nyro: no such file: %s\n", NyroLocalFile::toBytes(argument).constData());
            allThere = false;
            continue;
        }
        paths.append(NyroLocalFile::absolute(*path));
    }
    if (!allThere && paths.isEmpty())
        return std::nullopt;
    return NyroInstanceCommand::shelf(paths);
}

// Hands the command to a running instance: a long shelf command in parts, each within what the instance
// takes at once. False when no instance took the first part; `whole` turns false when it took only some.
bool handOver(const QByteArray &command, bool &whole, int timeoutMs = 3000)
{
    const NyroInstanceCommand parsed = NyroInstanceCommand::parse(command);
    if (parsed.kind != NyroInstanceCommand::Kind::shelf || command.size() < NyroInstanceChannel::longestCommand)
        return NyroInstanceChannel::send(command, timeoutMs).has_value();
    const QList<QByteArray> parts = NyroInstanceCommand::shelfInParts(parsed.paths, NyroInstanceChannel::longestCommand);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (!NyroInstanceChannel::send(parts[i], timeoutMs)) {
            if (i == 0)
                return false;
            std::fprintf(stderr, "nyro: the running instance stopped answering after %lld of %lld parts of the list.\n",
                         qlonglong(i), qlonglong(parts.size()));
            whole = false;
            return true;
        }
    }
    return true;
}

int usageError(const QString &error)
{
    std::fprintf(stderr, "nyro: %s\nTry 'nyro --help'.\n", qPrintable(error));
    return 2;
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
        arguments.append(NyroLocalFile::fromBytes(argv[i])); // file names as bytes, not Qt's lossy decoding
    const bool parsed = parser.parse(arguments);
    const bool shelving = parsed && parser.isSet(QStringLiteral("shelf"));
    if (!parsed)
        return usageError(parser.errorText());
    if (!shelving && !parser.positionalArguments().isEmpty())
        return usageError(QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().constFirst()));
    // --help and --version answer whatever else is asked; of the rest, one at a time.
    const bool informational = parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("version"));
    QStringList actions;
    for (const char *name : {"settings", "shelf", "state"}) {
        if (parser.isSet(QString::fromLatin1(name)))
            actions.append(QStringLiteral("--") + QString::fromLatin1(name));
    }
    if (!informational && actions.size() > 1)
        return usageError(QStringLiteral("%1 cannot be used together.").arg(actions.join(QStringLiteral(" and "))));
    if (!informational && shelving && parser.positionalArguments().isEmpty())
        return usageError(QStringLiteral("--shelf needs at least one file."));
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
    if (parser.isSet(QStringLiteral("quit"))) {
        QCoreApplication app(argc, argv);
        return quitInstance();
    }

    QByteArray command = parser.isSet(QStringLiteral("settings")) ? "settings" : "open";
    bool allThere = true;
    if (shelving) {
        const auto shelf = shelfCommand(parser.positionalArguments(), allThere);
        if (!shelf)
            return 1;
        command = *shelf;
    }

    NyroDisplayPlatform::choose(parser.isSet(QStringLiteral("xwayland"))
                                || NyroDisplayPlatform::settingsAskForXWayland(NyroJsonDefaults::standardPath()));
    const QString problem = NyroDisplayPlatform::isNativeWayland() ? QString() : NyroGraphicalSession::x11Problem();
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(displaySentence(problem)));
        return 1;
    }

    // Qt's arguments are appended to ours; both live as long as the application.
    std::vector<QByteArray> qtArguments(argv, argv + argc);
    for (const QByteArray &argument : NyroDisplayPlatform::qtArguments())
        qtArguments.push_back(argument);
    std::vector<char *> qtArgv;
    for (QByteArray &argument : qtArguments)
        qtArgv.push_back(argument.data());
    qtArgv.push_back(nullptr);
    int qtArgc = int(qtArguments.size());
    std::optional<NyroDisplayPlatform::PluginGuard> guard(std::in_place, &missingPluginSentence);
    QApplication app(qtArgc, qtArgv.data());
    guard.reset();
    NyroDisplayPlatform::started();
    // Outside a full desktop session Qt picks no icon theme, and shelf tiles would all look alike.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == u"hicolor")
        QIcon::setThemeName(QStringLiteral("Adwaita"));

    // A second launch hands over to the running instance.
    if (handOver(command, allThere))
        return allThere ? 0 : 1;

    // Before anything is written: from here on the end of the session is heard and handled in order.
    NyroSessionEnd sessionEnd;
    NyroAppDelegate delegate;
    QObject::connect(&sessionEnd, &NyroSessionEnd::ending, &delegate, &NyroAppDelegate::sessionWillEnd);
    NyroInstanceChannel channel;
    const auto listening = channel.listen([&delegate](const QByteArray &c) { return delegate.handleInstanceCommand(c); });
    if (listening == NyroInstanceChannel::Listening::noPrivateFolder) {
        // Better a Nyro that later launches cannot reach than a socket others could reach, or none at all.
        std::fprintf(stderr,
                     "nyro: no private folder for the single-instance socket ($XDG_RUNTIME_DIR is unset, not yours or "
                     "too long, and %s is not yours); running without it, so later launches and --state, --shelf, "
                     "--settings and --quit cannot reach this Nyro.\n",
                     qPrintable(NyroInstanceChannel::ownFolder()));
    } else if (listening == NyroInstanceChannel::Listening::heldElsewhere) {
        // Another instance is starting at this very moment; let it have the command.
        for (int attempt = 0; attempt < 10; ++attempt) {
            if (handOver(command, allThere, 300))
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
