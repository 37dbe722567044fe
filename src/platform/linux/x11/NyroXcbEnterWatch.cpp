/*
 * Turns X server events on a private connection into a single callback. watch() undoes any
 * previous watch, selects events, maps input-only windows and stores the callback last. The socket
 * notifier then wakes read(), which drains the queue and either hides everything and calls back,
 * or puts the windows on top again through raise(). There are no locks: it all relies on one
 * thread's event loop.
 */
#include "platform/linux/x11/NyroXcbEnterWatch.h"

#include "platform/linux/x11/NyroXcbConnect.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <utility>

std::unique_ptr<NyroXcbEnterWatch> NyroXcbEnterWatch::connect()
{
    const NyroXcbConnection x = nyroXcbConnect();
    if (!x.connection)
        return {};
    return std::unique_ptr<NyroXcbEnterWatch>(new NyroXcbEnterWatch(x.connection, x.root));
}

NyroXcbEnterWatch::NyroXcbEnterWatch(xcb_connection_t *connection, quint32 root)
    : m_connection(connection), m_root(root), m_notifier(xcb_get_file_descriptor(connection), QSocketNotifier::Read)
{
    QObject::connect(&m_notifier, &QSocketNotifier::activated, this, &NyroXcbEnterWatch::read);
    // Raised at once, and once more when the interval ends, whatever came meanwhile.
    m_raise.setSingleShot(true);
    m_raise.setInterval(250);
    QObject::connect(&m_raise, &QTimer::timeout, this, &NyroXcbEnterWatch::raise);
}

NyroXcbEnterWatch::~NyroXcbEnterWatch()
{
    // xcb_disconnect() closes the descriptor, so the notifier lets go of it first.
    m_notifier.setEnabled(false);
    xcb_disconnect(m_connection);
}

bool NyroXcbEnterWatch::watch(const QList<QRect> &areas, const QList<quint32> &own, std::function<void()> entered,
                              bool anyWindow)
{
    // Done before the checks, so a call that returns false has still ended the earlier watch and
    // dropped its callback.
    unwatch();
    if (!entered || (areas.isEmpty() && own.isEmpty()) || xcb_connection_has_error(m_connection))
        return false;
    // Every client may ask for a window's events for itself: Qt's own selection stays as it is.
    const uint32_t ownMask = XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_POINTER_MOTION;
    for (const quint32 window : own)
        xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, &ownMask);
    m_own = own;
    // The pool only grows: after a watch with three areas, one with a single area reuses the first
    // window and leaves the other two unmapped.
    while (m_windows.size() < areas.size()) {
        const xcb_window_t window = xcb_generate_id(m_connection);
        const uint32_t values[] = {1, XCB_EVENT_MASK_ENTER_WINDOW};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                          XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
        m_windows.append(window);
    }
    for (qsizetype i = 0; i < areas.size(); ++i) {
        const QRect &area = areas.at(i);
        // The server refuses a zero width or height, so an empty area still gets one pixel. A
        // negative x such as -10 survives the cast, because the server reads the low 16 bits as
        // signed.
        const uint32_t geometry[] = {uint32_t(area.x()), uint32_t(area.y()), uint32_t(std::max(1, area.width())),
                                     uint32_t(std::max(1, area.height())), XCB_STACK_MODE_ABOVE};
        xcb_configure_window(m_connection, m_windows.at(i),
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH
                                 | XCB_CONFIG_WINDOW_HEIGHT | XCB_CONFIG_WINDOW_STACK_MODE,
                             geometry);
        xcb_map_window(m_connection, m_windows.at(i));
        m_shown.append(m_windows.at(i));
    }
    // Others' windows that map or restack later are answered by raising ours again; the pointer going
    // from the root onto a window leaves the root.
    const uint32_t rootMask = (areas.isEmpty() ? 0 : XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY)
                              | (anyWindow ? XCB_EVENT_MASK_LEAVE_WINDOW : 0);
    if (rootMask) {
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &rootMask);
        m_rootSelected = true;
    }
    // A pointer already inside as they map is reported as an enter too.
    xcb_flush(m_connection);
    // Stored last, so watching() turns true only once the requests are out.
    m_entered = std::move(entered);
    return true;
}

void NyroXcbEnterWatch::unwatch()
{
    m_entered = nullptr;
    hide();
}

void NyroXcbEnterWatch::hide()
{
    m_raise.stop();
    if (xcb_connection_has_error(m_connection))
        return;
    const uint32_t none = XCB_EVENT_MASK_NO_EVENT;
    for (const quint32 window : std::as_const(m_own))
        xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, &none);
    const bool hadOwn = !m_own.isEmpty();
    m_own.clear();
    if (m_rootSelected)
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &none);
    const bool hadRoot = std::exchange(m_rootSelected, false);
    if (m_shown.isEmpty()) {
        if (hadOwn || hadRoot)
            xcb_flush(m_connection);
        return;
    }
    for (const quint32 window : std::as_const(m_shown))
        xcb_unmap_window(m_connection, window);
    m_shown.clear();
    xcb_flush(m_connection);
}

void NyroXcbEnterWatch::raise()
{
    if (m_shown.isEmpty())
        return;
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    for (const quint32 window : std::as_const(m_shown))
        xcb_configure_window(m_connection, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_flush(m_connection);
}

void NyroXcbEnterWatch::read()
{
    bool entered = false;
    bool restacked = false;
    // Emptied to the end: one socket read may queue several events, and the notifier does not fire
    // for those already read. A broken connection also ends the loop with null, hence the check
    // after it.
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        // The top bit marks events sent by another client with SendEvent; left in, it would keep
        // them from matching a case.
        switch (event->response_type & 0x7f) {
        case XCB_ENTER_NOTIFY: {
            const xcb_window_t window = reinterpret_cast<xcb_enter_notify_event_t *>(event)->event;
            // Looked up in m_shown, not m_windows, so a late enter from a window already hidden
            // does not count.
            entered |= m_shown.contains(window) || m_own.contains(window);
            break;
        }
        case XCB_LEAVE_NOTIFY: {
            const auto *leave = reinterpret_cast<xcb_leave_notify_event_t *>(event);
            entered |= m_rootSelected && leave->event == m_root && leave->detail == XCB_NOTIFY_DETAIL_INFERIOR;
            break;
        }
        case XCB_MOTION_NOTIFY:
            entered |= m_own.contains(reinterpret_cast<xcb_motion_notify_event_t *>(event)->event);
            break;
        case XCB_MAP_NOTIFY:
            // raise() makes the server report our own windows here too; counting them would make
            // each raise cause the next.
            restacked |= !m_windows.contains(reinterpret_cast<xcb_map_notify_event_t *>(event)->window);
            break;
        case XCB_CONFIGURE_NOTIFY:
            restacked |= !m_windows.contains(reinterpret_cast<xcb_configure_notify_event_t *>(event)->window);
            break;
        case XCB_CIRCULATE_NOTIFY:
            restacked |= !m_windows.contains(reinterpret_cast<xcb_circulate_notify_event_t *>(event)->window);
            break;
        default:
            break;
        }
        std::free(event);
    }
    if (xcb_connection_has_error(m_connection)) {
        // A closed socket stays readable, so the notifier would keep firing.
        m_notifier.setEnabled(false);
        m_shown.clear();
        // The watch cannot go on: the caller looks for itself again.
        entered = bool(m_entered);
    }
    if (entered && m_entered) {
        // Out of the way at once: the click that often follows goes to what lies beneath.
        hide();
        // Emptied before the call, so the callback finds watching() false and may start a new
        // watch() without its callback being wiped afterwards.
        std::exchange(m_entered, nullptr)();
        return;
    }
    // Changes at 0, 50 and 200 ms give two raises: one at 0, and the timer's at 250, which covers
    // the other two.
    if (restacked && !m_shown.isEmpty() && !m_raise.isActive()) {
        raise();
        m_raise.start();
    }
}
