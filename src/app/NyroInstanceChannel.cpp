#include "app/NyroInstanceChannel.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {
// How long the running instance waits for a slow reader of its answer.
constexpr int answerTimeoutMs = 3000;

// False when the path does not fit a socket address.
bool addressOf(const QString &path, sockaddr_un &address)
{
    const QByteArray name = QFile::encodeName(path);
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (name.isEmpty() || size_t(name.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    return true;
}

// Milliseconds on a clock that only goes forward.
qint64 monotonicMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer c;
        c.start();
        return c;
    }();
    return clock.elapsed();
}

int remainingOf(const QElapsedTimer &clock, int timeoutMs) { return int(qMax<qint64>(0, timeoutMs - clock.elapsed())); }

// Writes all of `data` to a non-blocking socket, waiting for room until the time is up.
bool writeAll(int fd, const QByteArray &data, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    qint64 done = 0;
    while (done < data.size()) {
        const ssize_t n = ::send(fd, data.constData() + done, size_t(data.size() - done), MSG_NOSIGNAL);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd, POLLOUT, 0};
            const int left = remainingOf(clock, timeoutMs);
            if (left == 0 || ::poll(&p, 1, left) <= 0)
                return false;
            continue;
        }
        return false;
    }
    return true;
}

// Only the user's own programs may give commands, even if the socket file's mode were widened.
bool sameUser(int fd)
{
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::getuid();
}
} // namespace

NyroInstanceChannel::NyroInstanceChannel(QObject *parent) : QObject(parent) {}

NyroInstanceChannel::~NyroInstanceChannel()
{
    while (!m_peers.empty())
        close(m_peers.begin()->first);
    if (m_listener >= 0) {
        delete m_accepting;
        ::close(m_listener);
        QFile::remove(socketPath());
    }
}

namespace {
const QString socketName = QStringLiteral("/nyro.socket");

bool fitsASocket(const QString &folder)
{
    sockaddr_un address;
    return addressOf(folder + socketName, address);
}

// A folder only this user can enter, made if need be: a real folder (no link), the user's, closed to
// everyone else. Anything else in its place is left alone and refused.
bool isPrivateFolder(const QString &folder)
{
    const QByteArray name = QFile::encodeName(folder);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return false;
    if ((info.st_mode & 077) != 0 && ::chmod(name.constData(), 0700) != 0)
        return false;
    return true;
}
} // namespace

QString NyroInstanceChannel::runtimeFolder()
{
    const QString overridden = qEnvironmentVariable("NYRO_RUNTIME_DIR");
    if (!overridden.isEmpty())
        return overridden;
    // Chosen once: Qt says what it finds wrong on every look.
    static const QString chosen = [] {
        // Qt checks that $XDG_RUNTIME_DIR (or its own stand-in when that is unset) is the user's, and
        // gives nothing when it is not.
        const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (!runtime.isEmpty() && fitsASocket(runtime))
            return runtime;
        const QString own = ownFolder();
        if (fitsASocket(own) && isPrivateFolder(own))
            return own;
        return QString();
    }();
    return chosen;
}

QString NyroInstanceChannel::ownFolder() { return QDir::tempPath() + QStringLiteral("/nyro-%1").arg(::getuid()); }

QString NyroInstanceChannel::socketPath()
{
    const QString folder = runtimeFolder();
    return folder.isEmpty() ? QString() : folder + socketName;
}

std::optional<QByteArray> NyroInstanceChannel::send(const QByteArray &command, int timeoutMs)
{
    sockaddr_un address;
    if (!addressOf(socketPath(), address))
        return std::nullopt;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return std::nullopt;
    QElapsedTimer clock;
    clock.start();
    // A listener whose queue is full answers EAGAIN: it is there, only busy.
    int connected = -1;
    while ((connected = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address)) < 0
           && (errno == EINTR || errno == EAGAIN) && remainingOf(clock, timeoutMs) > 0)
        ::poll(nullptr, 0, 10);
    if (connected < 0 || !writeAll(fd, command + '\n', remainingOf(clock, timeoutMs))) {
        ::close(fd);
        return std::nullopt;
    }
    // The instance answers and closes the connection.
    QByteArray answer;
    char chunk[16384];
    for (;;) {
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n > 0) {
            answer.append(chunk, n);
            continue;
        }
        if (n == 0)
            break;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            break;
        pollfd p{fd, POLLIN, 0};
        const int left = remainingOf(clock, timeoutMs);
        if (left == 0 || ::poll(&p, 1, left) <= 0)
            break;
    }
    ::close(fd);
    return answer;
}

bool NyroInstanceChannel::isHeld()
{
    const QString folder = runtimeFolder();
    if (folder.isEmpty())
        return false;
    // Read, never taken: taking the lock even for a moment would turn away an instance starting just then.
    const QLockFile lock(folder + QStringLiteral("/nyro.lock"));
    qint64 pid = 0;
    QString host, application;
    if (!lock.getLockInfo(&pid, &host, &application) || pid <= 0)
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

NyroInstanceChannel::Listening NyroInstanceChannel::listen(Handler handler)
{
    const QString folder = runtimeFolder();
    if (folder.isEmpty())
        return Listening::noPrivateFolder;
    QDir().mkpath(folder);
    m_lock = std::make_unique<QLockFile>(folder + QStringLiteral("/nyro.lock"));
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        m_lock.reset();
        return Listening::heldElsewhere;
    }
    m_handler = std::move(handler);
    const QString path = socketPath();
    const auto fail = [&](const char *why) {
        qWarning().noquote() << QStringLiteral("NYRO: cannot listen on %1: %2").arg(path, QString::fromLocal8Bit(why));
        if (m_listener >= 0)
            ::close(m_listener);
        m_listener = -1;
        return Listening::heldElsewhere;
    };
    sockaddr_un address;
    if (!addressOf(path, address))
        return fail("the path is too long for a socket");
    // We hold the lock, so a socket file left behind is a crashed instance's.
    ::unlink(address.sun_path);
    m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_listener < 0)
        return fail(std::strerror(errno));
    // Created for the user alone: no moment in which another user could connect.
    const mode_t mask = ::umask(077);
    const int bound = ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
    ::umask(mask);
    if (bound < 0 || ::listen(m_listener, 16) < 0)
        return fail(std::strerror(errno));
    m_accepting = new QSocketNotifier(m_listener, QSocketNotifier::Read, this);
    connect(m_accepting, &QSocketNotifier::activated, this, &NyroInstanceChannel::accept);
    m_idleCheck = new QTimer(this);
    m_idleCheck->setInterval(idleTimeoutMs / 5);
    connect(m_idleCheck, &QTimer::timeout, this, &NyroInstanceChannel::closeIdlePeers);
    m_backOff = new QTimer(this);
    m_backOff->setSingleShot(true);
    connect(m_backOff, &QTimer::timeout, this, [this] {
        m_accepting->setEnabled(true);
        accept();
    });
    return Listening::listening;
}

void NyroInstanceChannel::accept()
{
    for (;;) {
        // Silent connections never hold the door shut: the oldest gives way to a newcomer.
        if (m_peers.size() >= mostPeers) {
            pollfd waiting{m_listener, POLLIN, 0};
            if (::poll(&waiting, 1, 0) <= 0)
                return;
            if (!makeRoom()) {
                m_accepting->setEnabled(false);
                m_backOff->start(acceptBackOffMs);
                return;
            }
        }
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // The waiting connection stays readable: without a pause this would spin at full speed.
                qWarning().noquote() << QStringLiteral("NYRO: cannot take a command now: %1")
                                            .arg(QString::fromLocal8Bit(std::strerror(errno)));
                m_accepting->setEnabled(false);
                m_backOff->start(acceptBackOffMs);
            }
            return;
        }
        if (!sameUser(fd)) {
            ::close(fd);
            continue;
        }
        auto *notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this, fd] { readFrom(fd); });
        m_peers.emplace(fd, Peer{notifier, {}, monotonicMs(), false});
        if (!m_idleCheck->isActive())
            m_idleCheck->start();
    }
}

bool NyroInstanceChannel::makeRoom()
{
    auto oldest = m_peers.end();
    for (auto it = m_peers.begin(); it != m_peers.end(); ++it) {
        if (!it->second.busy && (oldest == m_peers.end() || it->second.since < oldest->second.since))
            oldest = it;
    }
    if (oldest == m_peers.end())
        return false;
    close(oldest->first);
    return true;
}

void NyroInstanceChannel::closeIdlePeers()
{
    const qint64 now = monotonicMs();
    std::vector<int> idle;
    for (const auto &[fd, peer] : m_peers) {
        if (!peer.busy && now - peer.since >= idleTimeoutMs)
            idle.push_back(fd);
    }
    for (const int fd : idle)
        close(fd);
    if (m_peers.empty())
        m_idleCheck->stop();
}

void NyroInstanceChannel::readFrom(int fd)
{
    const auto found = m_peers.find(fd);
    if (found == m_peers.end())
        return;
    QByteArray &buffer = found->second.buffer;
    char chunk[16384];
    bool ended = false;
    for (;;) {
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n > 0) {
            buffer.append(chunk, n);
            if (buffer.size() > longestCommand || buffer.contains('\n'))
                break;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        ended = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        break;
    }
    const qsizetype end = buffer.indexOf('\n');
    if (end < 0 || end > longestCommand) {
        // Half a command from a sender that has gone, or one longer than any command: dropped.
        if (ended || buffer.size() > longestCommand)
            close(fd);
        return;
    }
    const QByteArray command = buffer.left(end).trimmed();
    // The notifier stops first: the handler may run the event loop (or ask it to end).
    found->second.notifier->setEnabled(false);
    found->second.busy = true;
    const QByteArray answer = m_handler ? m_handler(command) : QByteArray();
    // The answer leaves now: the handler may have asked the event loop to end.
    writeAll(fd, answer, answerTimeoutMs);
    close(fd);
}

void NyroInstanceChannel::close(int fd)
{
    const auto found = m_peers.find(fd);
    if (found == m_peers.end())
        return;
    // Possibly inside the notifier's own signal: it goes once that is over.
    found->second.notifier->setEnabled(false);
    found->second.notifier->deleteLater();
    m_peers.erase(found);
    ::close(fd);
}
