#pragma once

#include "platform/NyroMotionPreference.h"

#include <QDBusConnection>
#include <QProcessEnvironment>
#include <QString>

class QDBusMessage;
class QProcess;

// The desktop's wish for less motion, from the two places a Linux desktop keeps it, followed while
// Nyro runs: GNOME's "Animations" switch (org.gnome.desktop.interface enable-animations; also set by
// Cinnamon, Budgie and KDE's GTK settings bridge), and the settings portal's org.freedesktop.appearance
// reduced-motion. Either one asking is enough.
//
// The switch is asked of the settings portal, which serves GNOME's settings over D-Bus. Without a portal
// that knows it, the `gsettings` tool reads it (the same backend, defaults and overrides that GNOME's
// programs see) and dconf's change signal on the session bus says when to read it again. Neither way maps
// GIO and its settings backends into Nyro. Without the portal, the tool or the key, Nyro keeps its
// animations.
class NyroDesktopMotion : public NyroMotionPreference {
    Q_OBJECT
public:
    explicit NyroDesktopMotion(QObject *parent = nullptr);
    // Another bus, schema and key of the same meaning (true: animations on); tests name their own. The
    // `gsettings` tool runs in `toolEnvironment`, which should name the same bus.
    NyroDesktopMotion(QDBusConnection bus, const QString &schema, const QString &key,
                      const QProcessEnvironment &toolEnvironment = QProcessEnvironment::systemEnvironment(),
                      QObject *parent = nullptr);
    ~NyroDesktopMotion() override;

    bool reduced() const override { return m_settingsReduced || m_portalReduced; }
    // Whether GNOME's switch is followed: the portal or the tool answered with a switch.
    bool isFollowingSettings() const { return m_following; }
    // Whether the first look for GNOME's switch is over, whatever it found.
    bool hasLooked() const { return m_looked; }

signals:
    void looked();

private slots:
    void dconfChanged(const QDBusMessage &message);

private:
    void followTool();
    void readWithTool();
    void toolFinished();
    void setReduced(bool settings, bool portal);
    void setLooked();

    QDBusConnection m_bus;
    QString m_schema;
    QString m_key;
    QProcessEnvironment m_toolEnvironment;
    QProcess *m_tool = nullptr;
    bool m_readAgain = false;
    bool m_following = false;
    bool m_looked = false;
    bool m_settingsReduced = false;
    bool m_portalReduced = false;
};
