#pragma once

#include "platform/NyroMotionPreference.h"

#include <QDBusConnection>
#include <QString>

struct _GSettings;

// The desktop's wish for less motion, from the two places a Linux desktop keeps it, followed while
// Nyro runs: GNOME's "Animations" switch (org.gnome.desktop.interface enable-animations, read through
// GSettings; also set by Cinnamon, Budgie and KDE's GTK settings bridge), and the settings portal's
// org.freedesktop.appearance reduced-motion. Either one asking is enough. Without the schema or the
// portal there is nothing to follow and Nyro keeps its animations. GSettings reports changes through
// GLib's main context, which Qt's event loop runs on Linux.
class NyroDesktopMotion : public NyroMotionPreference {
    Q_OBJECT
public:
    explicit NyroDesktopMotion(QObject *parent = nullptr);
    // Another bus, schema and key of the same meaning (true: animations on); tests name their own.
    NyroDesktopMotion(QDBusConnection bus, const QString &schema, const QString &key, QObject *parent = nullptr);
    ~NyroDesktopMotion() override;

    bool reduced() const override { return m_settingsReduced || m_portalReduced; }
    // False when the schema or key is not installed.
    bool isFollowingSettings() const { return m_settings != nullptr; }

private:
    void readSettings();
    void setReduced(bool settings, bool portal);
    static void keyChanged(_GSettings *settings, const char *key, void *self);

    QString m_key;
    _GSettings *m_settings = nullptr;
    bool m_settingsReduced = false;
    bool m_portalReduced = false;
};
