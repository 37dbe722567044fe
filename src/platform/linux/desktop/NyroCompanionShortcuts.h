#pragma once

#include "platform/NyroShortcutsTool.h"

// The companion program nyro-shortcuts, run as a process of its own group so that a run past its limit
// can be ended together with everything it started. Both pipes are read while it runs, so a script
// that prints without end cannot block it; what is kept of each is capped.
class NyroCompanionShortcuts : public NyroShortcutsTool {
public:
    // Kept of each output; the rest is read and dropped.
    static constexpr qsizetype outputCap = 1 << 20;
    static constexpr qsizetype errorCap = 64 << 10;
    // How long a terminated run may take to go before it is killed.
    static constexpr std::chrono::milliseconds terminationGrace{1000};

    // The program next to Nyro's own executable, else the one on the PATH.
    NyroCompanionShortcuts();
    explicit NyroCompanionShortcuts(QString program);

    Result run(const QStringList &arguments, std::chrono::milliseconds limit) override;
    QString scriptsFolder() const override;
    QString desktopFlavour() const override;

    QString program() const { return m_program; }

    // The folder nyro-shortcuts serves: $XDG_CONFIG_HOME/nyro/shortcuts.
    static QString standardScriptsFolder();
    // "gnome", "plasma", "xfce", "dunst", "mako" or empty, from XDG_CURRENT_DESKTOP and the notification server's name.
    static QString flavourFor(const QString &currentDesktop, const QString &notificationServer);

private:
    QString m_program;
};
