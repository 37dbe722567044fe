#pragma once

#include "platform/NyroScreens.h"

#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <memory>

class NyroWaylandToplevels;
class NyroX11FullScreen;
class NyroXcbPointerRelay;
class QScreen;

// Screens and pointer as Qt sees them on X11. No screen here reports a camera housing, so the
// panel imitates a notch. Bursts of screen signals (a monitor plugged in moves, resizes and
// re-ranks screens at once) reach listeners as one changed().
class NyroQtScreens : public NyroScreens {
    Q_OBJECT
public:
    explicit NyroQtScreens(QObject *parent = nullptr);
    ~NyroQtScreens() override;

    std::optional<NyroScreenInfo> mainScreen() const override;
    QList<NyroScreenInfo> screens() const override;
    QPointF pointer() const override;
    bool watchPointer(const QList<QRectF> &areas, std::function<void()> reached) override;
    void stopWatchingPointer() override;
    std::optional<QRectF> fullScreenWindow() const override;
    bool keyboardLossIsTheirs() const override { return !isXWayland(); }

    static NyroScreenInfo info(const QScreen *screen);
    // Whether the X server is an XWayland, by the names it gives its outputs.
    static bool isXWayland();
    // The pointer check's own X connection, opened on first use; none off X11.
    std::shared_ptr<NyroXcbPointerRelay> pointerRelay() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch(QScreen *screen);
    static QPointF fromNative(QPoint native);
    static QRect toNative(const QRectF &area);
    void pointerReached(quint64 watch);

    QTimer m_coalesce;
    NyroX11FullScreen *m_fullScreen = nullptr;
    // As a native Wayland client, where the compositor reports every program's windows.
    std::unique_ptr<NyroWaylandToplevels> m_toplevels;
    // On a native Wayland platform: the window of ours the pointer is over and where, from the enter,
    // motion and leave events the compositor sends for our own surfaces.
    QPointer<QWindow> m_pointerWindow;
    QPointF m_pointerPosition;
    mutable std::shared_ptr<NyroXcbPointerRelay> m_pointerRelay;
    mutable bool m_pointerConnectionTried = false;
    mutable bool m_xwayland = false;
    // The running watch's number (a reach reported for an older one is dropped) and its caller.
    quint64 m_watch = 0;
    std::function<void()> m_reached;
};
