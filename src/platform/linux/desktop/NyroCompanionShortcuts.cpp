#include "platform/linux/desktop/NyroCompanionShortcuts.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

constexpr char toolName[] = "nyro-shortcuts";
constexpr int pollStepMs = 20;

class Pipe {
public:
    Pipe() { ok = ::pipe2(fds, O_CLOEXEC) == 0; }
    ~Pipe()
    {
        closeRead();
        closeWrite();
    }
    void closeRead()
    {
        if (fds[0] >= 0)
            ::close(fds[0]);
        fds[0] = -1;
    }
    void closeWrite()
    {
        if (fds[1] >= 0)
            ::close(fds[1]);
        fds[1] = -1;
    }
    int fds[2] = {-1, -1};
    bool ok = false;
};

// Appends what the pipe holds now; false once it is at its end.
bool drain(int fd, QByteArray &into, qsizetype cap)
{
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            if (into.size() < cap)
                into.append(buffer, std::min<qsizetype>(n, cap - into.size()));
            continue;
        }
        if (n == 0)
            return false;
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
}

int statusCode(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

// Whether the process has ended, without reaping it: while it is a zombie its pid, and so its
// group's id, cannot be taken by another process.
bool hasEnded(pid_t pid)
{
    siginfo_t info{};
    return ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

} // namespace

NyroCompanionShortcuts::NyroCompanionShortcuts()
{
    if (QCoreApplication::instance()) {
        const QString beside = QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(toolName);
        if (QFileInfo(beside).isExecutable())
            m_program = beside;
    }
    if (m_program.isEmpty())
        m_program = QStandardPaths::findExecutable(QLatin1String(toolName));
    if (m_program.isEmpty())
        m_program = QLatin1String(toolName);
}

NyroCompanionShortcuts::NyroCompanionShortcuts(QString program) : m_program(std::move(program)) {}

NyroShortcutsTool::Result NyroCompanionShortcuts::run(const QStringList &arguments, std::chrono::milliseconds limit)
{
    Result result;
    Pipe out;
    Pipe err;
    if (!out.ok || !err.ok) {
        result.startError = QString::fromLocal8Bit(std::strerror(errno));
        return result;
    }

    QList<QByteArray> argv8{QFile::encodeName(m_program)};
    for (const QString &argument : arguments)
        argv8.append(argument.toUtf8());
    std::vector<char *> argv;
    for (QByteArray &a : argv8)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out.fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.fds[1], STDERR_FILENO);
    // Nothing else of Nyro's reaches the scripts: a switch-off they leave waiting for hours must not
    // hold a socket or lock of a Nyro that has long quit.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

    // A group of its own, so a time-out ends the scripts it started too; and signals as a fresh
    // program expects them, whatever this thread blocks or ignores.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attr, 0);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int s : {SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGCHLD})
        sigaddset(&defaults, s);
    posix_spawnattr_setsigdefault(&attr, &defaults);

    pid_t pid = -1;
    const QByteArray program8 = argv8.first();
    const int spawned = program8.contains('/')
        ? posix_spawn(&pid, program8.constData(), &actions, &attr, argv.data(), environ)
        : posix_spawnp(&pid, program8.constData(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    out.closeWrite();
    err.closeWrite();
    if (spawned != 0) {
        result.startError = QString::fromLocal8Bit(std::strerror(spawned));
        return result;
    }
    ::fcntl(out.fds[0], F_SETFL, O_NONBLOCK);
    ::fcntl(err.fds[0], F_SETFL, O_NONBLOCK);

    QElapsedTimer clock;
    clock.start();
    bool outOpen = true;
    bool errOpen = true;
    auto readSome = [&](int timeoutMs) {
        pollfd fds[2];
        nfds_t count = 0;
        if (outOpen)
            fds[count++] = {out.fds[0], POLLIN, 0};
        if (errOpen)
            fds[count++] = {err.fds[0], POLLIN, 0};
        if (count == 0) {
            ::usleep(useconds_t(timeoutMs) * 1000);
            return;
        }
        if (::poll(fds, count, timeoutMs) <= 0)
            return;
        if (outOpen)
            outOpen = drain(out.fds[0], result.output, outputCap);
        if (errOpen)
            errOpen = drain(err.fds[0], result.error, errorCap);
    };

    while (!hasEnded(pid)) {
        const qint64 left = limit.count() - clock.elapsed();
        if (left <= 0) {
            ::kill(-pid, SIGTERM);
            QElapsedTimer grace;
            grace.start();
            while (!hasEnded(pid) && grace.elapsed() < terminationGrace.count())
                ::usleep(pollStepMs * 1000);
            // Whatever in the group ignored the request goes now; the leader is not reaped yet, so
            // the group's id still names this run alone.
            ::kill(-pid, SIGKILL);
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            result.outcome = Result::Outcome::timedOut;
            result.output.clear();
            result.error.clear();
            return result;
        }
        readSome(int(std::min<qint64>(left, pollStepMs)));
    }

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Take what is left in the pipes; a background job of the script that kept them open must not
    // hold the run, so only a short while.
    for (int i = 0; i < 10 && (outOpen || errOpen); ++i)
        readSome(pollStepMs);
    result.outcome = Result::Outcome::exited;
    result.exitCode = statusCode(status);
    return result;
}

QString NyroCompanionShortcuts::scriptsFolder() const { return standardScriptsFolder(); }

QString NyroCompanionShortcuts::standardScriptsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/nyro/shortcuts");
}

QString NyroCompanionShortcuts::desktopFlavour() const
{
    QString server;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        // A plain call with its own limit: a QDBusInterface would first introspect the server, waiting up to
        // D-Bus's default 25 s on the GUI thread.
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("GetServerInformation"));
        // Only a server already running is asked: the bus must not start one just to answer us.
        call.setAutoStartService(false);
        const QDBusMessage reply = bus.call(call, QDBus::Block, 500);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            server = reply.arguments().constFirst().toString();
    }
    return flavourFor(qEnvironmentVariable("XDG_CURRENT_DESKTOP"), server);
}

QString NyroCompanionShortcuts::flavourFor(const QString &currentDesktop, const QString &notificationServer)
{
    for (const QString &desktop : currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QString d = desktop.trimmed().toLower();
        if (d == QLatin1String("gnome") || d == QLatin1String("unity") || d == QLatin1String("budgie"))
            return QStringLiteral("gnome");
        if (d == QLatin1String("xfce"))
            return QStringLiteral("xfce");
        if (d == QLatin1String("kde"))
            return QStringLiteral("plasma");
    }
    const QString server = notificationServer.toLower();
    if (server.contains(QLatin1String("dunst")))
        return QStringLiteral("dunst");
    if (server.contains(QLatin1String("mako")))
        return QStringLiteral("mako");
    if (server.contains(QLatin1String("plasma")))
        return QStringLiteral("plasma");
    if (server.contains(QLatin1String("xfce")))
        return QStringLiteral("xfce");
    if (server.contains(QLatin1String("gnome")))
        return QStringLiteral("gnome");
    return {};
}
