#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QObject>
#include <QString>

// A settings portal of the test's own on a private bus: Read answers the number it holds, wrapped in a
// second variant as the real portal does; changed() makes the SettingChanged signal a portal, or an
// impostor, sends.
class TestSettingsPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    explicit TestSettingsPortal(uint value) : value(value) {}

    // Serves the portal's object and name on `connection`.
    bool publishOn(QDBusConnection connection)
    {
        return connection.registerObject(path, this, QDBusConnection::ExportAllSlots)
            && connection.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }

    static QDBusMessage changed(const QString &key, uint value)
    {
        QDBusMessage signal = QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.portal.Settings"),
                                                         QStringLiteral("SettingChanged"));
        signal << QStringLiteral("org.freedesktop.appearance") << key << QVariant::fromValue(QDBusVariant(value));
        return signal;
    }

    static inline const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
    uint value;

public slots:
    QDBusVariant Read(const QString &, const QString &) { return QDBusVariant(QVariant::fromValue(QDBusVariant(value))); }
};
