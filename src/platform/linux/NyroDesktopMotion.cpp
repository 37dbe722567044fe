#include "platform/linux/NyroDesktopMotion.h"

#include "platform/linux/NyroPortalSetting.h"

// GLib's headers use `signals` as a name; Qt defines it as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace {
// 1 asks for reduced motion; 0 and any value not yet defined mean no preference.
bool portalAsks(const QVariant &value)
{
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

    auto *portal = new NyroPortalSetting(bus, QStringLiteral("org.freedesktop.appearance"),
                                         QStringLiteral("reduced-motion"), this);
    connect(portal, &NyroPortalSetting::valueChanged, this,
            [this](const QVariant &value) { setReduced(m_settingsReduced, portalAsks(value)); });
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
    // If the switch already asks for less motion, the portal asking too leaves reduced() true and
    // emits nothing.
    if (reduced() != before)
        emit changed();
}

void NyroDesktopMotion::keyChanged(_GSettings *settings, const char *, void *self)
{
    auto *motion = static_cast<NyroDesktopMotion *>(self);
    motion->setReduced(!g_settings_get_boolean(settings, motion->m_key.toUtf8().constData()), motion->m_portalReduced);
}
