/*
 * Keeps the rectangle of the active X11 window while it is full-screen and signals when that
 * changes. The constructor opens a private connection and listens on the root window; the socket
 * notifier then wakes drain(), which takes events merely as a hint that something may have
 * changed. follow() asks the server for the present state, moves the event mask to the newly
 * active window and calls drain() itself for events its replies brought along. m_following keeps
 * the two from calling each other without end.
 */
#include "platform/linux/x11/NyroX11FullScreen.h"

#include <QGuiApplication>
#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

// Without Qt's X11 platform, or without a connection, there is no notifier and window() stays
// empty.
NyroX11FullScreen::NyroX11FullScreen(QObject *parent) : QObject(parent)
{
    if (!qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        return;
    m_connection = xcb_connect(nullptr, nullptr);
    // xcb_connect returns an object even when it fails, and that object too must be released with
    // xcb_disconnect.
    if (xcb_connection_has_error(m_connection)) {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
        return;
    }
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    m_activeAtom = atom("_NET_ACTIVE_WINDOW");
    m_stateAtom = atom("_NET_WM_STATE");
    m_fullScreenAtom = atom("_NET_WM_STATE_FULLSCREEN");
    const quint32 mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Selected before the first follow(), so that a change of active window after its query still
    // raises an event.
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &NyroX11FullScreen::drain);
    // A signal from this first call reaches nobody yet: the creator has to read window() once for
    // the starting state.
    follow();
}

NyroX11FullScreen::~NyroX11FullScreen()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

quint32 NyroX11FullScreen::atom(const char *name) const
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const quint32 result = reply ? quint32(reply->atom) : quint32(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

void NyroX11FullScreen::drain()
{
    bool again = false;
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        // The top bit marks an event sent by another client, as window managers do with
        // ConfigureNotify: 150 becomes 22.
        switch (event->response_type & 0x7f) {
        case XCB_PROPERTY_NOTIFY: {
            const auto *property = reinterpret_cast<xcb_property_notify_event_t *>(event);
            if ((property->window == m_root && property->atom == m_activeAtom)
                || (property->window == m_active && property->atom == m_stateAtom))
                again = true;
            break;
        }
        case XCB_CONFIGURE_NOTIFY:
        case XCB_DESTROY_NOTIFY:
            again = true;
            break;
        default: // errors about a window that went away meanwhile, among others
            break;
        }
        std::free(event);
    }
    // Once after the loop, so a burst of events costs one round of queries.
    if (again)
        follow();
}

void NyroX11FullScreen::follow()
{
    // Replies read here can queue events behind them; the drain after this finds them.
    xcb_get_property_reply_t *active = xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, m_root, m_activeAtom, XCB_ATOM_WINDOW, 0, 1), nullptr);
    xcb_window_t window = XCB_NONE;
    if (active && xcb_get_property_value_length(active) >= int(sizeof(xcb_window_t)))
        window = *static_cast<xcb_window_t *>(xcb_get_property_value(active));
    std::free(active);

    // The new window is watched before its state is asked for below, so a change in between is not
    // missed. The old one is silenced; if it is already gone, the error arrives as an event and
    // drain() drops it.
    if (window != m_active) {
        const quint32 none = 0;
        const quint32 watched = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        if (m_active)
            xcb_change_window_attributes(m_connection, m_active, XCB_CW_EVENT_MASK, &none);
        if (window)
            xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, &watched);
        m_active = window;
    }

    std::optional<QRectF> frame;
    if (m_active) {
        // The three requests go out before the first reply is awaited, which costs one round trip
        // instead of three. The position is translated to the root because the geometry's own is
        // relative to the parent, often a window manager's frame.
        const auto stateCookie = xcb_get_property(m_connection, 0, m_active, m_stateAtom, XCB_ATOM_ATOM, 0, 64);
        const auto geometryCookie = xcb_get_geometry(m_connection, m_active);
        const auto placeCookie = xcb_translate_coordinates(m_connection, m_active, m_root, 0, 0);
        xcb_get_property_reply_t *state = xcb_get_property_reply(m_connection, stateCookie, nullptr);
        xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(m_connection, geometryCookie, nullptr);
        xcb_translate_coordinates_reply_t *place = xcb_translate_coordinates_reply(m_connection, placeCookie, nullptr);
        bool fullScreen = false;
        if (state) {
            const auto *atoms = static_cast<xcb_atom_t *>(xcb_get_property_value(state));
            for (int i = 0; i < xcb_get_property_value_length(state) / int(sizeof(xcb_atom_t)); ++i)
                fullScreen = fullScreen || atoms[i] == m_fullScreenAtom;
        }
        // A window destroyed meanwhile gives null replies and so no frame.
        if (fullScreen && geometry && place)
            frame = QRectF(place->dst_x, place->dst_y, geometry->width, geometry->height);
        std::free(state);
        std::free(geometry);
        std::free(place);
    }
    xcb_flush(m_connection);

    if (frame != m_window) {
        m_window = frame;
        emit changed();
    }
    // Events that arrived with the replies are already off the socket: the notifier would not wake.
    if (!m_following) {
        // A follow() called from this drain() finds the flag set and skips this block, which ends
        // the recursion.
        m_following = true;
        drain();
        m_following = false;
    }
}
