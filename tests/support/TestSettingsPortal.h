#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QHash>
#include <QObject>
#include <QString>

// A settings portal of the test's own on a private bus: Read answers the number it holds for the
// org.freedesktop.appearance keys, and the values set in `others` for other namespaces, wrapped in a
// second variant as the real portal does; anything else is the real portal's NotFound error. changed()
// makes the SettingChanged signal a portal, or an impostor, sends.
class TestSettingsPortal : public QObject, protected QDBusContext {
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
        return changed(QStringLiteral("org.freedesktop.appearance"), key, value);
    }
    static QDBusMessage changed(const QString &nameSpace, const QString &key, const QVariant &value)
    {
        QDBusMessage signal = QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.portal.Settings"),
                                                         QStringLiteral("SettingChanged"));
        signal << nameSpace << key << QVariant::fromValue(QDBusVariant(value));
        return signal;
    }

    static inline const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
    uint value;
    // Keyed by namespace and key, joined with a space.
    QHash<QString, QVariant> others;

public slots:
    QDBusVariant Read(const QString &nameSpace, const QString &key)
    {
        if (nameSpace == QLatin1String("org.freedesktop.appearance"))
            return QDBusVariant(QVariant::fromValue(QDBusVariant(value)));
        const auto found = others.constFind(nameSpace + QLatin1Char(' ') + key);
        if (found == others.constEnd()) {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("Requested setting not found"));
            return {};
        }
        return QDBusVariant(QVariant::fromValue(QDBusVariant(*found)));
    }
};
