#pragma once

#include <xcb/xcb.h>

#include <cstdlib>

// Owns the first screen's _NET_WM_CM_S0 selection for as long as it lives, which is all that tells X
// clients a compositing manager draws the screen. Its connection closing gives the selection up.
class CompositingManagerStandIn {
public:
    CompositingManagerStandIn() : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        const xcb_window_t owner = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, 0, owner, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_intern_atom_reply_t *atom =
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, 13, "_NET_WM_CM_S0"), nullptr);
        if (!atom)
            return;
        xcb_set_selection_owner(m_connection, owner, atom->atom, XCB_CURRENT_TIME);
        std::free(atom);
        // A round trip, so that the selection is owned before anyone asks.
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        m_owning = true;
    }
    ~CompositingManagerStandIn() { xcb_disconnect(m_connection); }
    CompositingManagerStandIn(const CompositingManagerStandIn &) = delete;
    CompositingManagerStandIn &operator=(const CompositingManagerStandIn &) = delete;

    bool owning() const { return m_owning; }

private:
    xcb_connection_t *m_connection;
    bool m_owning = false;
};
