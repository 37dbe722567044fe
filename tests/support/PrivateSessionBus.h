#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

// A session bus of the test's own (a dbus-daemon it starts and stops), so that tests running side by
// side, each with its own players, never see each other's players.
class PrivateSessionBus {
public:
    // `configFile` replaces the standard session configuration (and with it the services it can start).
    explicit PrivateSessionBus(const QString &configFile = {});
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus &) = delete;
    PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;

    bool isValid() const { return connection().isConnected(); }
    QString address() const { return m_address; }
    // A connection of this process to the bus.
    QDBusConnection connection() const;
    // The environment for programs that should use the bus as their session bus.
    QProcessEnvironment environment() const;
    // Stops the bus daemon where it is, and lets it go on: a bus that answers nothing for a while.
    void freeze();
    void thaw();

private:
    QProcess m_daemon;
    QString m_address;
    QString m_connectionName;
};
