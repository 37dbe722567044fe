#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The ready-made Do Not Disturb scripts that ship with Nyro, one pair per desktop, and their
// installation into the user's scripts folder under the two shortcut names.
namespace NyroFocusScripts {

// Desktops with a pair: "gnome", "plasma", "xfce", "dunst", "mako".
QStringList flavours();
// How the desktop is called in the sheet ("GNOME", "Xfce", ...); its own name, never translated.
QString displayName(const QString &flavour);
// The shipped script for a shortcut name, or empty when there is none.
QByteArray script(const QString &flavour, const QString &shortcutName);

struct InstallOutcome {
    QStringList installed; // names written now (or already the same)
    QStringList kept;      // names left alone because the person's own script is there
    std::optional<QString> error;
};

// Writes the pair into `folder` as executable files. A file that already holds a shipped script is
// replaced; any other file by that name is the person's own and is never overwritten.
InstallOutcome install(const QString &folder, const QString &flavour);

} // namespace NyroFocusScripts
