#pragma once

#include "platform/NyroMotionPreference.h"

#include <QString>

struct _GSettings;

// GNOME's "Animations" switch (org.gnome.desktop.interface enable-animations), read through GSettings
// and followed while Nyro runs; desktops that set it for GTK programs (Cinnamon, Budgie, KDE's GTK
// settings bridge) are covered too. Without the schema Nyro keeps its animations: there is nothing
// to follow. Changes arrive through GLib's main context, which Qt's event loop runs on Linux.
class NyroGSettingsMotion : public NyroMotionPreference {
    Q_OBJECT
public:
    explicit NyroGSettingsMotion(QObject *parent = nullptr);
    // Another schema and key of the same meaning (true: animations on); tests name their own.
    NyroGSettingsMotion(const QString &schema, const QString &key, QObject *parent = nullptr);
    ~NyroGSettingsMotion() override;

    bool reduced() const override { return m_reduced; }
    // False when the schema or key is not installed.
    bool isFollowing() const { return m_settings != nullptr; }

private:
    void read();
    static void keyChanged(_GSettings *settings, const char *key, void *self);

    QString m_key;
    _GSettings *m_settings = nullptr;
    bool m_reduced = false;
};
