#pragma once

#include "platform/NyroScreens.h"
#include "platform/linux/notch/NyroNotchProbe.h"

#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <memory>

class NyroWaylandToplevels;
class NyroX11FullScreen;
class NyroXcbEnterWatch;
class NyroXcbPointerRelay;
class QScreen;

// Screens and pointer as Qt sees them. Only the built-in panel of a notched MacBook, with the notch
// rows shown, reports a camera housing (see NyroNotchProbe); on every other screen the panel imitates
// a notch. Bursts of screen signals (a monitor plugged in moves, resizes and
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
    bool watchPointerLeaving(const QRectF &area, std::function<void()> left) override;
    void stopWatchingPointer() override;
    std::optional<QRectF> fullScreenWindow() const override;
    bool keyboardLossIsTheirs() const override { return !isXWayland(); }

    // `notch`: what the machine says about a camera notch, given to the screen that is its built-in panel.
    static NyroScreenInfo info(const QScreen *screen, const std::optional<NyroBuiltInNotch> &notch = std::nullopt);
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
    // Read at start and again on every change of the screens (the driver's parameter may have changed).
    std::optional<NyroBuiltInNotch> m_notch;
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
    // Under XWayland: the last answer found the pointer over none of the server's windows.
    mutable bool m_pointerOffX = false;
    // The running watch's number (a reach reported for an older one is dropped) and its caller.
    quint64 m_watch = 0;
    std::function<void()> m_reached;
    // The running watch is the equaliser frames' (else the X server's enter events, or Wayland's).
    bool m_watchedByFrames = false;
    // The running watch waits for the pointer to leave this area (Wayland's open panel).
    std::optional<QRectF> m_leaving;
    std::unique_ptr<NyroXcbEnterWatch> m_enterWatch;
};
