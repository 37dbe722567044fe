// nyro-shortcuts: the user's Do Not Disturb scripts, listed and run by name.
//
//     nyro-shortcuts list                              names of the executable files, one a line
//     nyro-shortcuts run NAME [--input-path FILE]      runs NAME with FILE as its first argument
//     nyro-shortcuts hold-do-not-disturb UNTIL [PIDFILE]
//                                                      asks the notification server to hold
//                                                      notifications back and stays on the bus until
//                                                      UNTIL (seconds since 1970, UTC) or a signal to
//                                                      end; writes its process id to PIDFILE once held
//
// The scripts live in $XDG_CONFIG_HOME/nyro/shortcuts. A name is only ever looked up in that folder:
// it never reaches a shell and cannot lead outside (no "/", no "..", no link pointing out).
// "run" becomes the script, so its exit status and standard error are the script's own.

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QString>

#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace {

QString scriptsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/nyro/shortcuts");
}

int fail(const QString &message, int status = 1)
{
    std::fprintf(stderr, "%s\n", message.toUtf8().constData());
    return status;
}

int usage()
{
    return fail(QStringLiteral("usage: nyro-shortcuts list | run NAME [--input-path FILE] | hold-do-not-disturb UNTIL [PIDFILE]"), 2);
}

// A script name as one line of output: a name carrying a line break cannot be listed truthfully.
bool listable(const QString &name)
{
    for (QChar c : name) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x0B) || c == QChar(0x0C)
            || c == QChar(0x85) || c == QChar(0x2028) || c == QChar(0x2029))
            return false;
    }
    return true;
}

bool isScript(const QFileInfo &entry, const QString &canonicalFolder)
{
    const QString target = entry.canonicalFilePath();
    if (target.isEmpty() || QFileInfo(target).absolutePath() != canonicalFolder)
        return false;
    return entry.isFile() && entry.isExecutable();
}

int list()
{
    const QDir folder(scriptsFolder());
    const QFileInfo info(folder.absolutePath());
    if (!info.exists())
        return 0; // No scripts yet is a clean, empty answer.
    if (!info.isDir())
        return fail(QStringLiteral("The scripts folder %1 is not a folder.").arg(folder.absolutePath()));
    if (!info.isReadable() || !info.isExecutable())
        return fail(QStringLiteral("The scripts folder %1 cannot be read.").arg(folder.absolutePath()));
    const QString canonical = folder.canonicalPath();
    const auto entries = folder.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (isScript(entry, canonical) && listable(entry.fileName()))
            std::printf("%s\n", entry.fileName().toUtf8().constData());
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int run(const QString &name, const QByteArray &inputPath)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/'))
        || name.contains(QChar(0)))
        return fail(QStringLiteral("There is no script named \"%1\".").arg(name));
    const QDir folder(scriptsFolder());
    const QString canonical = folder.canonicalPath();
    // Joined by hand: QDir would take a name starting with ':' for a path into the program's resources.
    const QFileInfo entry(folder.absolutePath() + QLatin1Char('/') + name);
    if (canonical.isEmpty() || !entry.exists())
        return fail(QStringLiteral("There is no script named \"%1\" in %2.").arg(name, folder.absolutePath()));
    if (!isScript(entry, canonical)) {
        if (entry.isFile() && !entry.isExecutable() && entry.canonicalFilePath().startsWith(canonical + QLatin1Char('/')))
            return fail(QStringLiteral("The script \"%1\" is not executable.").arg(name));
        return fail(QStringLiteral("There is no script named \"%1\" in %2.").arg(name, folder.absolutePath()));
    }

    const QByteArray path = QFile::encodeName(entry.canonicalFilePath());
    // The shipped scripts that need a helper of ours call this very program, wherever it is installed.
    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0) {
        self[length] = '\0';
        ::setenv("NYRO_SHORTCUTS_TOOL", self, 1);
    }
    if (::chdir(QFile::encodeName(canonical).constData()) != 0) {
        // Not fatal: the script gets absolute paths only.
    }
    if (inputPath.isEmpty())
        ::execl(path.constData(), path.constData(), static_cast<char *>(nullptr));
    else
        ::execl(path.constData(), path.constData(), inputPath.constData(), static_cast<char *>(nullptr));
    const int error = errno;
    // 126 like a shell: found, but it would not start (no interpreter, bad format, ...).
    return fail(QStringLiteral("The script \"%1\" could not start: %2").arg(name, QString::fromLocal8Bit(std::strerror(error))),
                126);
}

// KDE Plasma's notification server keeps notifications back while an Inhibit it granted is held, and
// gives the inhibition back by itself when the caller leaves the bus: so this stays on the bus until the
// end time, and a kill (the Off script) ends it early. It gives the inhibition back itself as well,
// for servers that wait for UnInhibit.
int holdDoNotDisturb(int argc, char **argv, qint64 until, const QByteArray &pidFile)
{
    // Blocked before Qt starts any thread, so that only the wait below receives them.
    sigset_t stop;
    sigemptyset(&stop);
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&stop, sig);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return fail(QStringLiteral("There is no session bus to ask for Do Not Disturb."));
    const QString service = QStringLiteral("org.freedesktop.Notifications");
    const QString path = QStringLiteral("/org/freedesktop/Notifications");
    QDBusMessage inhibit = QDBusMessage::createMethodCall(service, path, service, QStringLiteral("Inhibit"));
    inhibit << QStringLiteral("com.dalmerot.Nyro") << QStringLiteral("Focus session") << QVariantMap();
    const QDBusMessage granted = bus.call(inhibit, QDBus::Block, 5000);
    if (granted.type() != QDBusMessage::ReplyMessage || granted.arguments().isEmpty())
        return fail(QStringLiteral("The notification server does not hold notifications back: %1").arg(granted.errorMessage()));
    const uint cookie = granted.arguments().constFirst().toUInt();

    if (!pidFile.isEmpty()) {
        QSaveFile file(QFile::decodeName(pidFile));
        const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
        if (!file.open(QIODevice::WriteOnly) || file.write(pid) != pid.size() || !file.commit())
            std::fprintf(stderr, "%s\n", qPrintable(file.errorString()));
    }

    // Short waits, so that waking from suspend after the end time lets go at once.
    for (;;) {
        const qint64 left = until - QDateTime::currentSecsSinceEpoch();
        if (left <= 0)
            break;
        const timespec wait{time_t(qMin<qint64>(left, 15)), 0};
        if (sigtimedwait(&stop, nullptr, &wait) > 0)
            break;
    }
    QDBusMessage release = QDBusMessage::createMethodCall(service, path, service, QStringLiteral("UnInhibit"));
    release << cookie;
    bus.call(release, QDBus::Block, 2000);
    if (!pidFile.isEmpty()) {
        QFile file(QFile::decodeName(pidFile));
        if (file.open(QIODevice::ReadOnly) && file.readAll().trimmed() == QByteArray::number(qint64(::getpid()))) {
            file.close();
            file.remove();
        }
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return usage();
    const QByteArray command = argv[1];
    if (command == "list" && argc == 2)
        return list();
    if (command == "run" && (argc == 3 || argc == 5)) {
        QByteArray inputPath;
        if (argc == 5) {
            if (QByteArray(argv[3]) != "--input-path")
                return usage();
            inputPath = argv[4];
            // An input relative to where the tool was started still names the same file after chdir.
            if (!inputPath.startsWith('/'))
                inputPath = QFile::encodeName(QFileInfo(QFile::decodeName(inputPath)).absoluteFilePath());
        }
        return run(QString::fromUtf8(argv[2]), inputPath);
    }
    if (command == "hold-do-not-disturb" && (argc == 3 || argc == 4)) {
        bool ok = false;
        const qint64 until = QByteArray(argv[2]).toLongLong(&ok);
        if (!ok)
            return usage();
        return holdDoNotDisturb(argc, argv, until, argc == 4 ? QByteArray(argv[3]) : QByteArray());
    }
    return usage();
}
