// A stand-in for KDE Plasma's notification server on a test's private bus. It answers to
// GetServerInformation as Plasma does, grants Inhibit with a cookie and takes an inhibition back on
// UnInhibit or, as Plasma does, when the program that asked leaves the bus. Each change is printed as
// "inhibitions <count>" on standard output; "ready" once the name is taken.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QHash>
#include <QTextStream>

namespace {

void say(const QString &line)
{
    QTextStream out(stdout);
    out << line << Qt::endl;
}

class NotificationServer : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    explicit NotificationServer(const QDBusConnection &bus)
        : m_watcher(QString(), bus, QDBusServiceWatcher::WatchForUnregistration)
    {
        connect(&m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this](const QString &caller) {
            for (auto it = m_holders.begin(); it != m_holders.end();)
                it = it.value() == caller ? m_holders.erase(it) : std::next(it);
            m_watcher.removeWatchedService(caller);
            report();
        });
    }

public slots:
    QString GetServerInformation(QString &vendor, QString &version, QString &specVersion)
    {
        vendor = QStringLiteral("KDE");
        version = QStringLiteral("5.27.5");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("Plasma");
    }
    QStringList GetCapabilities() { return {QStringLiteral("body"), QStringLiteral("inhibitions")}; }
    uint Inhibit(const QString &desktopEntry, const QString &reason, const QVariantMap &hints)
    {
        Q_UNUSED(desktopEntry)
        Q_UNUSED(reason)
        Q_UNUSED(hints)
        const uint cookie = ++m_lastCookie;
        m_holders.insert(cookie, message().service());
        m_watcher.addWatchedService(message().service());
        report();
        return cookie;
    }
    void UnInhibit(uint cookie)
    {
        m_holders.remove(cookie);
        report();
    }

private:
    void report() { say(QStringLiteral("inhibitions %1").arg(m_holders.size())); }

    QDBusServiceWatcher m_watcher;
    QHash<uint, QString> m_holders;
    uint m_lastCookie = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    NotificationServer server(bus);
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server, QDBusConnection::ExportAllSlots)
        || !bus.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
        say(QStringLiteral("failed: %1").arg(bus.lastError().message()));
        return 1;
    }
    say(QStringLiteral("ready"));
    return app.exec();
}

#include "nyro_notification_server.moc"
