#include "platform/linux/x11/NyroXcbLiveArea.h"

#include "platform/linux/display/NyroQtScreens.h"
#include "platform/linux/x11/NyroXcbPointerRelay.h"

#include <QGuiApplication>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <string>

namespace {

// Whether the pixmaps of `depth` hold 32-bit pixels without padding, as QImage's ARGB32 does.
bool thirtyTwoBitPixels(const xcb_setup_t *setup, uint8_t depth)
{
    bool result = false;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        if (it.data->depth == depth)
            result = it.data->bits_per_pixel == 32 && it.data->scanline_pad == 32;
    return result;
}

} // namespace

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
    if (m_coverGc)
        xcb_free_gc(m_connection, m_coverGc);
    if (m_cover)
        xcb_destroy_window(m_connection, m_cover);
    if (m_gc)
        xcb_free_gc(m_connection, m_gc);
    if (m_gc || m_cover)
        xcb_flush(m_connection);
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
    const xcb_window_t root = geometry->root;
    std::free(geometry);

    // Frames go out as 32-bit pixels in the host's order (QImage's ARGB32): the server must take those.
    const xcb_setup_t *setup = xcb_get_setup(m_connection);
    const bool hostLittle = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    if ((setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) != hostLittle || (depth != 24 && depth != 32)
        || !thirtyTwoBitPixels(setup, depth))
        return false;

    hideCover();
    if (m_coverGc)
        xcb_free_gc(m_connection, m_coverGc);
    if (m_cover)
        xcb_destroy_window(m_connection, m_cover);
    m_cover = m_coverGc = 0;
    m_coverWanted = false;
    int screenNumber = 0;
    for (auto it = xcb_setup_roots_iterator(setup); it.rem; xcb_screen_next(&it), ++screenNumber) {
        if (it.data->root != root)
            continue;
        m_root = root;
        m_rootVisual = it.data->root_visual;
        m_coverDepth = it.data->root_depth;
        // Under XWayland every window is the compositor's own surface: nothing to gain, stacking to lose.
        const xcb_query_extension_reply_t *shape = xcb_get_extension_data(m_connection, &xcb_shape_id);
        m_coverWanted = depth == 32 && m_coverDepth != 32 && thirtyTwoBitPixels(setup, m_coverDepth) && shape
                        && shape->present && !NyroQtScreens::isXWayland();
        if (m_coverWanted) {
            const std::string name = "_NET_WM_CM_S" + std::to_string(screenNumber);
            xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
                m_connection, xcb_intern_atom(m_connection, 0, uint16_t(name.size()), name.c_str()), nullptr);
            m_compositorSelection = atom ? atom->atom : uint32_t(XCB_ATOM_NONE);
            m_coverWanted = m_compositorSelection != XCB_ATOM_NONE;
            std::free(atom);
        }
        break;
    }

    if (m_gc)
        xcb_free_gc(m_connection, m_gc);
    m_gc = xcb_generate_id(m_connection);
    const uint32_t noExposures = 0;
    xcb_create_gc(m_connection, m_gc, id, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    m_window = window;
    m_depth = depth;
    return true;
}

bool NyroXcbLiveArea::placeCover()
{
    if (!m_coverWanted)
        return false;
    // A compositing manager draws the translucent window itself; asked at every start, since one may come
    // or go at any time.
    xcb_get_selection_owner_reply_t *owner = xcb_get_selection_owner_reply(
        m_connection, xcb_get_selection_owner(m_connection, m_compositorSelection), nullptr);
    const bool composited = !owner || owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    // Asked on Qt's own connection, after any move of the window that Qt has just requested.
    xcb_connection_t *qt = applicationConnection();
    xcb_connection_t *ordered = qt ? qt : m_connection;
    xcb_translate_coordinates_reply_t *at = composited ? nullptr : xcb_translate_coordinates_reply(
        ordered, xcb_translate_coordinates(ordered, xcb_window_t(m_window), m_root, int16_t(m_rect.x()),
                                           int16_t(m_rect.y())), nullptr);
    if (!at) {
        hideCover();
        return false;
    }
    const int16_t x = at->dst_x, y = at->dst_y;
    std::free(at);

    if (!m_cover) {
        m_cover = xcb_generate_id(m_connection);
        // No background: mapped, it shows what lay there (the window's own bars) until the first frame.
        const uint32_t bypass = 1;
        xcb_create_window(m_connection, m_coverDepth, m_cover, m_root, x, y, uint16_t(m_rect.width()),
                          uint16_t(m_rect.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, m_rootVisual,
                          XCB_CW_OVERRIDE_REDIRECT, &bypass);
        // The pointer goes through to the window beneath: its hover and clicks stay as they are.
        xcb_shape_rectangles(m_connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, m_cover,
                             0, 0, 0, nullptr);
        m_coverGc = xcb_generate_id(m_connection);
        const uint32_t noExposures = 0;
        xcb_create_gc(m_connection, m_coverGc, m_cover, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    }
    // Just above the window: whatever covers the window covers this too. Refused when the window is
    // not a sibling (a window manager took it into a frame): then the frames go into the window.
    const uint32_t values[] = {uint32_t(x), uint32_t(y), uint32_t(m_rect.width()), uint32_t(m_rect.height()),
                               uint32_t(m_window), XCB_STACK_MODE_ABOVE};
    xcb_generic_error_t *refused = xcb_request_check(
        m_connection, xcb_configure_window_checked(m_connection, m_cover,
                                                   XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH
                                                       | XCB_CONFIG_WINDOW_HEIGHT | XCB_CONFIG_WINDOW_SIBLING
                                                       | XCB_CONFIG_WINDOW_STACK_MODE,
                                                   values));
    if (refused) {
        std::free(refused);
        hideCover();
        return false;
    }
    if (!m_coverShown) {
        xcb_map_window(m_connection, m_cover);
        m_coverShown = true;
    }
    return true;
}

void NyroXcbLiveArea::hideCover()
{
    if (!m_coverShown)
        return;
    xcb_unmap_window(m_connection, m_cover);
    m_coverShown = false;
    m_unsynced = true;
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
        placeCover();
        xcb_flush(m_connection);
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
    hideCover();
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
    if (m_coverShown)
        xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_cover, m_coverGc, uint16_t(m_rect.width()),
                      uint16_t(m_rect.height()), 0, 0, 0, m_coverDepth, uint32_t(m_image.sizeInBytes()),
                      m_image.constBits());
    else
        xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, xcb_window_t(m_window), m_gc,
                      uint16_t(m_rect.width()), uint16_t(m_rect.height()), int16_t(m_rect.x()), int16_t(m_rect.y()), 0,
                      m_depth, uint32_t(m_image.sizeInBytes()), m_image.constBits());
    if (m_relay) {
        m_relay->ask();
        m_unsynced = true;
    }
    xcb_flush(m_connection);
}
