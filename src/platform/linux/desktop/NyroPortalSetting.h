#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariant>

class QDBusMessage;

// One key of the desktop's settings portal (org.freedesktop.portal.Settings), asked once without
// waiting and then followed. Changes are taken only from the portal that answered, not from any program
// on the bus; without a bus or a portal nothing is ever reported.
class NyroPortalSetting : public QObject {
    Q_OBJECT
public:
    NyroPortalSetting(QDBusConnection bus, const QString &nameSpace, const QString &key, QObject *parent = nullptr);

signals:
    // The value with its D-Bus variant wrappings taken off: the portal's answer, then each change.
    void valueChanged(const QVariant &value);
    // No portal, or one that does not know the key: nothing will ever be reported.
    void unavailable();

private slots:
    void settingChanged(const QDBusMessage &message);

private:
    QString m_namespace;
    QString m_key;
    // The portal's unique name on the bus, from its answer.
    QString m_owner;
};
