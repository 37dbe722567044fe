#include "platform/linux/NyroGSettingsMotion.h"

// GLib's headers use `signals` as a name; Qt defines it as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

NyroGSettingsMotion::NyroGSettingsMotion(QObject *parent)
    : NyroGSettingsMotion(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"), parent)
{
}

NyroGSettingsMotion::NyroGSettingsMotion(const QString &schema, const QString &key, QObject *parent)
    : NyroMotionPreference(parent), m_key(key)
{
    // g_settings_new() aborts the process for a schema that is not installed: look it up first.
    GSettingsSchemaSource *source = g_settings_schema_source_get_default();
    if (!source)
        return;
    GSettingsSchema *found = g_settings_schema_source_lookup(source, schema.toUtf8().constData(), TRUE);
    if (!found)
        return;
    const QByteArray name = key.toUtf8();
    if (g_settings_schema_has_key(found, name.constData())) {
        GSettingsSchemaKey *k = g_settings_schema_get_key(found, name.constData());
        const bool boolean = g_variant_type_equal(g_settings_schema_key_get_value_type(k), G_VARIANT_TYPE_BOOLEAN);
        g_settings_schema_key_unref(k);
        if (boolean)
            m_settings = g_settings_new_full(found, nullptr, nullptr);
    }
    g_settings_schema_unref(found);
    if (!m_settings)
        return;
    // GSettings reports a key's changes only after it has been read once; read() does that first.
    read();
    g_signal_connect(m_settings, QByteArray("changed::" + name).constData(), G_CALLBACK(keyChanged), this);
}

NyroGSettingsMotion::~NyroGSettingsMotion()
{
    if (m_settings) {
        g_signal_handlers_disconnect_by_data(m_settings, this);
        g_object_unref(m_settings);
    }
}

void NyroGSettingsMotion::read()
{
    m_reduced = !g_settings_get_boolean(m_settings, m_key.toUtf8().constData());
}

void NyroGSettingsMotion::keyChanged(_GSettings *, const char *, void *self)
{
    auto *motion = static_cast<NyroGSettingsMotion *>(self);
    const bool before = motion->m_reduced;
    motion->read();
    if (motion->m_reduced != before)
        emit motion->changed();
}
