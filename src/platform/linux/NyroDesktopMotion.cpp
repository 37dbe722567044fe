#include "platform/linux/NyroDesktopMotion.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

// GLib's headers use `signals` as a name; Qt defines it as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace {
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString reducedMotionKey = QStringLiteral("reduced-motion");

// 1 asks for reduced motion; 0 and any value not yet defined mean no preference. Read() wraps the
// value in one more variant than the signal does.
bool portalAsks(QVariant value)
{
    while (value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    bool ok = false;
    return value.toUInt(&ok) == 1 && ok;
}
} // namespace

NyroDesktopMotion::NyroDesktopMotion(QObject *parent)
    : NyroDesktopMotion(QDBusConnection::sessionBus(), QStringLiteral("org.gnome.desktop.interface"),
                        QStringLiteral("enable-animations"), parent)
{
}

NyroDesktopMotion::NyroDesktopMotion(QDBusConnection bus, const QString &schema, const QString &key, QObject *parent)
    : NyroMotionPreference(parent), m_key(key)
{
    // g_settings_new() aborts the process for a schema that is not installed: look it up first.
    if (GSettingsSchemaSource *source = g_settings_schema_source_get_default()) {
        if (GSettingsSchema *found = g_settings_schema_source_lookup(source, schema.toUtf8().constData(), TRUE)) {
            const QByteArray name = key.toUtf8();
            if (g_settings_schema_has_key(found, name.constData())) {
                GSettingsSchemaKey *k = g_settings_schema_get_key(found, name.constData());
                if (g_variant_type_equal(g_settings_schema_key_get_value_type(k), G_VARIANT_TYPE_BOOLEAN))
                    m_settings = g_settings_new_full(found, nullptr, nullptr);
                g_settings_schema_key_unref(k);
            }
            g_settings_schema_unref(found);
        }
    }
    if (m_settings) {
        // GSettings reports a key's changes only after it has been read once.
        readSettings();
        g_signal_connect(m_settings, QByteArray("changed::" + key.toUtf8()).constData(), G_CALLBACK(keyChanged), this);
    }

    if (!bus.isConnected())
        return;
    // As for the colour scheme: subscribed without naming the service (naming it makes Qt ask the bus
    // for the owner in a blocking call), asked without waiting, and changes taken from the portal only.
    bus.connect(QString(), portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                SLOT(portalSettingChanged(QDBusMessage)));
    QDBusMessage read = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    read << appearanceNamespace << reducedMotionKey;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(read, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        QDBusPendingReply<QDBusVariant> reply = *call;
        // An older portal without the key answers with an error: nothing to follow there.
        if (reply.isError())
            return;
        m_portalOwner = reply.reply().service();
        setReduced(m_settingsReduced, portalAsks(QVariant::fromValue(reply.value())));
    });
}

NyroDesktopMotion::~NyroDesktopMotion()
{
    if (m_settings) {
        g_signal_handlers_disconnect_by_data(m_settings, this);
        g_object_unref(m_settings);
    }
}

void NyroDesktopMotion::readSettings()
{
    m_settingsReduced = !g_settings_get_boolean(m_settings, m_key.toUtf8().constData());
}

void NyroDesktopMotion::setReduced(bool settings, bool portal)
{
    const bool before = reduced();
    m_settingsReduced = settings;
    m_portalReduced = portal;
    if (reduced() != before)
        emit changed();
}

void NyroDesktopMotion::keyChanged(_GSettings *settings, const char *, void *self)
{
    auto *motion = static_cast<NyroDesktopMotion *>(self);
    motion->setReduced(!g_settings_get_boolean(settings, motion->m_key.toUtf8().constData()), motion->m_portalReduced);
}

void NyroDesktopMotion::portalSettingChanged(const QDBusMessage &message)
{
    if (m_portalOwner.isEmpty() || message.service() != m_portalOwner)
        return;
    const QVariantList args = message.arguments();
    if (args.size() == 3 && args.at(0).toString() == appearanceNamespace && args.at(1).toString() == reducedMotionKey)
        setReduced(m_settingsReduced, portalAsks(args.at(2)));
}
