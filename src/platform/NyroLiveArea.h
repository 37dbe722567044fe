#pragma once

#include <QRect>
#include <QtGlobal>
#include <functional>
#include <memory>

class QImage;

// A small, opaque rectangle of a window whose picture changes many times a second, such as the
// equaliser's bars. Through the window's own repaint every frame costs a full paint and flush on the GUI
// thread; a live area draws its frames on a thread of its own, straight to the display. Its owner still
// paints the same picture in its ordinary paint event (grabs, exposes, platforms without live areas) and
// stops the live area whenever the rectangle may be covered or moved.
class NyroLiveArea {
public:
    // Fills the whole frame (native pixels, the rectangle's size, ARGB32 premultiplied, carrying the device
    // pixel ratio) opaquely, for its own current time, or answers false when the picture has not changed
    // since its last frame (nothing is sent then). Runs on the live area's thread, so it may only use what
    // it holds by value.
    using Frame = std::function<bool(QImage &frame)>;
    using Factory = std::function<std::unique_ptr<NyroLiveArea>()>;

    virtual ~NyroLiveArea() = default;

    // Draws `frame` into `rect` (native pixels) of the native window `window` every `intervalMs`, or
    // moves a running area there. False when it cannot; nothing is drawn then.
    virtual bool start(quintptr window, const QRect &rect, qreal devicePixelRatio, int intervalMs, Frame frame) = 0;
    // Returns once no further frame can reach the display.
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;

    // The platform's live areas, chosen at start-up; create() gives nothing when none were installed.
    static void install(Factory factory);
    static std::unique_ptr<NyroLiveArea> create();
};
