#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

// Which of Qt's platforms the panel runs on, decided here and nowhere else. The panel needs the global
// pointer, exact placement and a window above all others: X11 gives them, in a Wayland session through
// XWayland. Qt's native Wayland platform, which many sway and Hyprland sessions export in
// QT_QPA_PLATFORM, would make it an ordinary tiled window that never sees the pointer leave.
namespace NyroDisplayPlatform {
QByteArray chosen();

// Qt's own arguments naming the chosen platform, appended to the program's. They outrank
// QT_QPA_PLATFORM without changing it, so programs Nyro opens still get the session's choice.
QList<QByteArray> qtArguments();

// While one exists, Qt failing to load the platform's plugin (it is missing, or a library it needs is)
// ends the program with `sentence()` on one line and exit status 1, instead of Qt's abort with its advice
// to reinstall. Qt's own complaints about plugins are kept back meanwhile. Hold one around the
// application object's creation.
class PluginGuard {
public:
    using Sentence = QString (*)();
    explicit PluginGuard(Sentence sentence);
    ~PluginGuard();
    PluginGuard(const PluginGuard &) = delete;
    PluginGuard &operator=(const PluginGuard &) = delete;

private:
    QtMessageHandler m_previous;
};
} // namespace NyroDisplayPlatform
