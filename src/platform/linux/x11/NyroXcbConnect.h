#pragma once

#include <xcb/xcb.h>

#include <cstdint>

// A connection of our own to the display Qt uses, and the root window of its default screen; a null
// connection when the display refuses or names a screen it does not have.
struct NyroXcbConnection {
    xcb_connection_t *connection = nullptr;
    std::uint32_t root = 0;
};

inline NyroXcbConnection nyroXcbConnect()
{
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return {};
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem) {
        xcb_disconnect(connection);
        return {};
    }
    return {connection, it.data->root};
}
