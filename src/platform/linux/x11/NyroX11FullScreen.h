#pragma once

#include <QObject>
#include <QRectF>
#include <optional>

class QSocketNotifier;
struct xcb_connection_t;

// Follows the desktop's focused X11 window and whether it is full-screen, as window managers and
// XWayland report it: _NET_ACTIVE_WINDOW on the root, _NET_WM_STATE_FULLSCREEN on that window. Both are
// followed by their property notifications on a connection of its own, so Qt's event masks on those
// windows stay Qt's. Native Wayland windows are not X11 windows and are never seen here.
class NyroX11FullScreen : public QObject {
    Q_OBJECT
public:
    explicit NyroX11FullScreen(QObject *parent = nullptr);
    ~NyroX11FullScreen() override;

    // The focused window's frame while it is full-screen, in X screen coordinates.
    std::optional<QRectF> window() const { return m_window; }

signals:
    void changed();

private:
    void drain();
    void follow();
    quint32 atom(const char *name) const;

    xcb_connection_t *m_connection = nullptr;
    QSocketNotifier *m_notifier = nullptr;
    quint32 m_root = 0;
    quint32 m_active = 0;
    quint32 m_activeAtom = 0;
    quint32 m_stateAtom = 0;
    quint32 m_fullScreenAtom = 0;
    bool m_following = false;
    std::optional<QRectF> m_window;
};
