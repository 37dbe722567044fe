#pragma once

#include <QObject>
#include <QRectF>
#include <memory>
#include <optional>

// Follows the other programs' windows as the compositor reports them: which one is active and whether it is
// full-screen, and on which monitor. wlroots compositors (sway) report them to everyone
// (zwlr_foreign_toplevel_manager_v1); KWin only to programs whose desktop entry lists
// org_kde_plasma_window_management under X-KDE-Wayland-Interfaces. Native Wayland and X11 windows alike; on
// a Wayland connection of its own, read on the thread that made it.
class NyroWaylandToplevels : public QObject {
    Q_OBJECT
public:
    // None when WAYLAND_DISPLAY names no compositor or it reports no windows.
    static std::unique_ptr<NyroWaylandToplevels> connectToCompositor();
    ~NyroWaylandToplevels() override;

    // The monitor (on KWin, the frame) of the active window while that window is full-screen, in the desktop's
    // points.
    std::optional<QRectF> fullScreenWindow() const { return m_fullScreen; }

signals:
    void changed();

private:
    struct Link;
    NyroWaylandToplevels() = default;
    void follow();

    std::unique_ptr<Link> m_link;
    std::optional<QRectF> m_fullScreen;
};
