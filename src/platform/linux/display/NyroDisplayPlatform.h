#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

// Which of Qt's platforms the panel runs on, decided here and nowhere else. The panel needs exact
// placement at the top edge, a window above all others and to see the pointer come and go. Qt's native
// Wayland platform gives them only where the compositor offers layer surfaces (wlroots compositors such as
// sway, and KWin) and Nyro's shell-integration plugin is installed: there the panel is a native layer
// surface, unless XWayland is asked for. Everywhere else X11 gives them, in a Wayland session through XWayland; an ordinary Wayland
// window would be tiled and never see the pointer leave.
namespace NyroDisplayPlatform {
// The environment variable that, set to 1, keeps Nyro on XWayland (like the option --xwayland).
inline constexpr const char *forceXWaylandVariable = "NYRO_XWAYLAND";
// The setting that keeps Nyro on XWayland from its next start (Settings → "Use XWayland"), read from the
// settings file before the application object exists.
inline constexpr const char *useXWaylandKey = "nyro.useXWayland";

// Decides, before the application object exists, and prepares Qt for the choice: the layer-shell plugin's
// folder and the shell integration to load. Native Wayland is the choice wherever it is offered (see
// nativeWaylandOffered()) and XWayland is not asked for; until this is called the choice is X11.
void choose(bool forceXWayland);
// Whether the panel could be a native layer surface here: WAYLAND_DISPLAY is set, our plugin and Qt's
// Wayland platform are installed, and the compositor offers layer surfaces. Known once choose() ran.
bool nativeWaylandOffered();
// Whether the settings file asks for XWayland; false when it cannot be read.
bool settingsAskForXWayland(const QString &settingsPath);
// Once the application object exists: what the choice set for Qt alone is taken back.
void started();
QByteArray chosen();
bool isNativeWayland();

// Whether the Wayland compositor named by WAYLAND_DISPLAY offers layer surfaces (asked on a short
// connection of its own).
bool compositorOffersLayerShell();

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
