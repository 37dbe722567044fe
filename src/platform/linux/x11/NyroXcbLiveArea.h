#pragma once

#include "platform/NyroLiveArea.h"

#include <QImage>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

class NyroXcbPointerRelay;
struct xcb_connection_t;

// Live areas on X11: a thread of their own paints each frame into a small image and puts it straight
// into the window with one request on Qt's own connection (libxcb is thread-safe), without waiting for an
// answer. Every frame is drawn under the lock that stop() takes, so none arrives after it returns.
//
// Given the pointer check's relay, frames go out on its connection instead, each with a question about
// the pointer that the next check takes; stop() then waits until the server has drawn every frame sent,
// since Qt's own drawing on its connection is not ordered after them.
//
// A translucent window on a server without a compositing manager is composited by the server itself
// into the screen after every drawing request, which costs it more than the frame. There the frames go
// into a small opaque window of the screen's own depth instead, laid just above the translucent one over
// the rectangle (whose backdrop is opaque, so the picture is the same) and letting the pointer through.
class NyroXcbLiveArea : public NyroLiveArea {
public:
    explicit NyroXcbLiveArea(xcb_connection_t *connection);
    explicit NyroXcbLiveArea(std::shared_ptr<NyroXcbPointerRelay> relay);
    ~NyroXcbLiveArea() override;

    bool start(quintptr window, const QRect &rect, qreal devicePixelRatio, int intervalMs, Frame frame) override;
    void stop() override;
    bool isRunning() const override;

    // The connection of the running Qt application when it runs on X11, else none.
    static xcb_connection_t *applicationConnection();

private:
    bool useWindow(quintptr window);
    // With the lock held: lays the opaque window over the rectangle, or says it cannot be used.
    bool placeCover();
    void hideCover();
    // With the lock held; tells the relay whether frames with questions come.
    void setRunning(bool running);
    void run();
    void drawFrame();

    std::shared_ptr<NyroXcbPointerRelay> m_relay;
    xcb_connection_t *m_connection;
    bool m_unsynced = false;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
    bool m_quit = false;
    bool m_running = false;
    quintptr m_window = 0;
    uint8_t m_depth = 0;
    uint32_t m_gc = 0;
    bool m_coverWanted = false; // the window is translucent and the screen opaque, with room for a cover
    uint32_t m_cover = 0;
    uint32_t m_coverGc = 0;
    uint8_t m_coverDepth = 0;
    uint32_t m_root = 0;
    uint32_t m_rootVisual = 0;
    uint32_t m_compositorSelection = 0; // _NET_WM_CM_Sn of the window's screen
    bool m_coverShown = false;
    QRect m_rect;
    qreal m_devicePixelRatio = 1;
    std::chrono::milliseconds m_interval{33};
    Frame m_frame;
    QImage m_image;
};
