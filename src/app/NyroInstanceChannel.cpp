#include "app/NyroInstanceChannel.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>

namespace {
// Commands are one line; the longest, a shelf command, names a few hundred files at most.
constexpr qint64 longestCommand = 1 << 20;
}

NyroInstanceChannel::NyroInstanceChannel(QObject *parent) : QObject(parent) {}

NyroInstanceChannel::~NyroInstanceChannel()
{
    if (m_server)
        m_server->close();
}

QString NyroInstanceChannel::runtimeFolder()
{
    const QString overridden = qEnvironmentVariable("NYRO_RUNTIME_DIR");
    if (!overridden.isEmpty())
        return overridden;
    // $XDG_RUNTIME_DIR, or a private folder Qt creates with mode 0700 when it is unset.
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString NyroInstanceChannel::socketPath() { return runtimeFolder() + QStringLiteral("/nyro.socket"); }

std::optional<QByteArray> NyroInstanceChannel::send(const QByteArray &command, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(timeoutMs))
        return std::nullopt;
    socket.write(command + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return std::nullopt;
    QByteArray answer;
    QElapsedTimer clock;
    clock.start();
    // The instance answers and closes the connection.
    while (socket.state() == QLocalSocket::ConnectedState && clock.elapsed() < timeoutMs) {
        socket.waitForReadyRead(int(timeoutMs - clock.elapsed()));
        answer += socket.readAll();
    }
    answer += socket.readAll();
    return answer;
}

bool NyroInstanceChannel::isHeld()
{
    QLockFile lock(runtimeFolder() + QStringLiteral("/nyro.lock"));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0))
        return lock.error() == QLockFile::LockFailedError;
    lock.unlock();
    return false;
}

bool NyroInstanceChannel::listen(Handler handler)
{
    const QString folder = runtimeFolder();
    QDir().mkpath(folder);
    m_lock = std::make_unique<QLockFile>(folder + QStringLiteral("/nyro.lock"));
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        m_lock.reset();
        return false;
    }
    m_handler = std::move(handler);
    // We hold the lock, so a socket file left behind is a crashed instance's.
    QLocalServer::removeServer(socketPath());
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(socketPath())) {
        qWarning().noquote() << QStringLiteral("NYRO: cannot listen on %1: %2").arg(socketPath(), m_server->errorString());
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket = QPointer<QLocalSocket>(socket)] {
                if (!socket)
                    return;
                if (!socket->canReadLine()) {
                    if (socket->bytesAvailable() > longestCommand)
                        socket->disconnectFromServer();
                    return;
                }
                const QByteArray command = socket->readLine(longestCommand).trimmed();
                socket->write(m_handler ? m_handler(command) : QByteArray());
                // The answer leaves now: the handler may have asked the event loop to end.
                socket->flush();
                socket->disconnectFromServer();
            });
        }
    });
    return true;
}
