#include "platform/linux/desktop/NyroPortalSetting.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace {
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

// Read() wraps the value in one more variant than the signal does.
QVariant unwrapped(QVariant value)
{
    while (value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}
} // namespace

NyroPortalSetting::NyroPortalSetting(QDBusConnection bus, const QString &nameSpace, const QString &key, QObject *parent)
    : QObject(parent), m_namespace(nameSpace), m_key(key)
{
    if (!bus.isConnected()) {
        // Said once the caller could have connected to it.
        QMetaObject::invokeMethod(this, &NyroPortalSetting::unavailable, Qt::QueuedConnection);
        return;
    }
    // Subscribed without naming the service: naming it makes Qt ask the bus for the service's owner,
    // a blocking call with a 25-second time-out, and drop the portal's changes if that answer fails.
    // The sender is checked in settingChanged instead.
    bus.connect(QString(), portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                SLOT(settingChanged(QDBusMessage)));
    // Asked without waiting, so start-up never stalls on a slow or absent portal.
    QDBusMessage read = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    read << nameSpace << key;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(read, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        QDBusPendingReply<QDBusVariant> reply = *call;
        // No portal, or an older one without the key: nothing to follow.
        if (reply.isError()) {
            emit unavailable();
            return;
        }
        m_owner = reply.reply().service();
        emit valueChanged(unwrapped(QVariant::fromValue(reply.value())));
    });
}

void NyroPortalSetting::settingChanged(const QDBusMessage &message)
{
    if (m_owner.isEmpty() || message.service() != m_owner)
        return;
    const QVariantList args = message.arguments();
    if (args.size() == 3 && args.at(0).toString() == m_namespace && args.at(1).toString() == m_key)
        emit valueChanged(unwrapped(args.at(2)));
}
