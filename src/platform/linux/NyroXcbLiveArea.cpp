#include "platform/linux/NyroXcbLiveArea.h"

#include "platform/linux/NyroXcbPointerRelay.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>

NyroXcbLiveArea::NyroXcbLiveArea(xcb_connection_t *connection) : m_connection(connection) {}

NyroXcbLiveArea::NyroXcbLiveArea(std::shared_ptr<NyroXcbPointerRelay> relay)
    : m_relay(std::move(relay)), m_connection(m_relay ? m_relay->connection() : nullptr)
{
}

NyroXcbLiveArea::~NyroXcbLiveArea()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
        setRunning(false);
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    if (m_gc) {
        xcb_free_gc(m_connection, m_gc);
        xcb_flush(m_connection);
    }
}

xcb_connection_t *NyroXcbLiveArea::applicationConnection()
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

bool NyroXcbLiveArea::useWindow(quintptr window)
{
    // Called with the lock held, on the GUI thread; the one round trip happens once per window.
    if (window == m_window && m_gc)
        return true;
    if (!m_connection || xcb_connection_has_error(m_connection) || !window)
        return false;
    const auto id = xcb_window_t(window);
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, id), nullptr);
    if (!geometry)
        return false;
    const uint8_t depth = geometry->depth;
    std::free(geometry);

    // Frames go out as 32-bit pixels in the host's order (QImage's ARGB32): the server must take those.
    const xcb_setup_t *setup = xcb_get_setup(m_connection);
    const bool hostLittle = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    if ((setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) != hostLittle || (depth != 24 && depth != 32))
        return false;
    bool thirtyTwoBits = false;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        if (it.data->depth == depth)
            thirtyTwoBits = it.data->bits_per_pixel == 32 && it.data->scanline_pad == 32;
    if (!thirtyTwoBits)
        return false;

    if (m_gc)
        xcb_free_gc(m_connection, m_gc);
    m_gc = xcb_generate_id(m_connection);
    const uint32_t noExposures = 0;
    xcb_create_gc(m_connection, m_gc, id, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    m_window = window;
    m_depth = depth;
    return true;
}

bool NyroXcbLiveArea::start(quintptr window, const QRect &rect, qreal devicePixelRatio, int intervalMs, Frame frame)
{
    {
        std::lock_guard lock(m_mutex);
        if (rect.isEmpty() || !frame || intervalMs <= 0 || !useWindow(window)) {
            setRunning(false);
            return false;
        }
        m_rect = rect;
        m_devicePixelRatio = devicePixelRatio;
        m_interval = std::chrono::milliseconds(intervalMs);
        m_frame = std::move(frame);
        setRunning(true);
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
    }
    m_wake.notify_all();
    return true;
}

void NyroXcbLiveArea::stop()
{
    std::lock_guard lock(m_mutex);
    setRunning(false);
    // One round trip on the frames' own connection: every frame is on the screen before whatever Qt
    // draws next.
    if (m_unsynced && !xcb_connection_has_error(m_connection))
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    m_unsynced = false;
}

void NyroXcbLiveArea::setRunning(bool running)
{
    if (running != m_running && m_relay)
        m_relay->setFed(running);
    m_running = running;
}

bool NyroXcbLiveArea::isRunning() const
{
    std::lock_guard lock(m_mutex);
    return m_running;
}

void NyroXcbLiveArea::run()
{
    using Clock = std::chrono::steady_clock;
    std::unique_lock lock(m_mutex);
    auto next = Clock::now();
    while (!m_quit) {
        if (!m_running) {
            m_wake.wait(lock, [this] { return m_quit || m_running; });
            next = Clock::now() + m_interval;
            continue;
        }
        // A plain sleep, without the lock, is the cheapest wake-up there is; a stop only needs the lock,
        // and the thread then finds nothing to do when it takes it back.
        const auto wakeAt = next;
        lock.unlock();
        std::this_thread::sleep_until(wakeAt);
        lock.lock();
        if (m_quit)
            break;
        if (!m_running)
            continue;
        drawFrame();
        next += m_interval;
        const auto now = Clock::now();
        if (next <= now) // late (a busy machine): skip the lost frames rather than race through them
            next = now + m_interval;
    }
}

void NyroXcbLiveArea::drawFrame()
{
    if (xcb_connection_has_error(m_connection)) {
        setRunning(false);
        return;
    }
    if (m_image.size() != m_rect.size())
        m_image = QImage(m_rect.size(), QImage::Format_ARGB32_Premultiplied);
    m_image.setDevicePixelRatio(m_devicePixelRatio);
    if (!m_frame(m_image)) {
        // No picture to send, but a watched pointer is still looked at every frame.
        if (m_relay) {
            m_relay->ask();
            xcb_flush(m_connection);
        }
        return;
    }
    xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, xcb_window_t(m_window), m_gc, uint16_t(m_rect.width()),
                  uint16_t(m_rect.height()), int16_t(m_rect.x()), int16_t(m_rect.y()), 0, m_depth,
                  uint32_t(m_image.sizeInBytes()), m_image.constBits());
    if (m_relay) {
        m_relay->ask();
        m_unsynced = true;
    }
    xcb_flush(m_connection);
}
