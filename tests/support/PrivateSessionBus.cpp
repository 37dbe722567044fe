/*
 * Starts a dbus-daemon as a child process, reads the address it prints and opens a named
 * connection of this process to it. The constructor blocks until that is done or its time is up.
 * connection() then finds the link again by name, and environment() passes the address on to child
 * programs. If the daemon does not start, the address stays empty and connection() is not
 * connected.
 */
#include "PrivateSessionBus.h"

#include <QDeadlineTimer>
#include <QUuid>

#include <signal.h>

PrivateSessionBus::PrivateSessionBus(const QString &configFile)
    : m_connectionName(QStringLiteral("nyro-test-bus-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    m_daemon.setProcessChannelMode(QProcess::SeparateChannels);
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {configFile.isEmpty() ? QStringLiteral("--session") : QStringLiteral("--config-file=") + configFile,
                    QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                    QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(5000))
        return;
    QDeadlineTimer deadline(10000);
    QByteArray output;
    while (!output.contains('\n') && !deadline.hasExpired()) {
        m_daemon.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        output += m_daemon.readAllStandardOutput();
    }
    m_address = QString::fromUtf8(output.left(output.indexOf('\n'))).trimmed();
    if (!m_address.isEmpty())
        QDBusConnection::connectToBus(m_address, m_connectionName);
}

PrivateSessionBus::~PrivateSessionBus()
{
    QDBusConnection::disconnectFromBus(m_connectionName);
    // A daemon still stopped by freeze() does not act on SIGTERM, so the 3 s run out and kill()
    // ends it.
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(3000)) {
            m_daemon.kill();
            m_daemon.waitForFinished(3000);
        }
    }
}

QDBusConnection PrivateSessionBus::connection() const
{
    return QDBusConnection(m_connectionName);
}

QProcessEnvironment PrivateSessionBus::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    return environment;
}

void PrivateSessionBus::freeze()
{
    // Process id 0 would signal the test's whole process group.
    if (m_daemon.processId() > 0)
        ::kill(pid_t(m_daemon.processId()), SIGSTOP);
}

void PrivateSessionBus::thaw()
{
    if (m_daemon.processId() > 0)
        ::kill(pid_t(m_daemon.processId()), SIGCONT);
}
