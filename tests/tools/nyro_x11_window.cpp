// An ordinary X11 program's window, for tests under real window managers:
//   nyro_x11_window window    a 400x300 window that goes full-screen and back on the lines "full" and
//                             "normal" on standard input, asking its window manager as programs do
//   nyro_x11_window bar H     a dock across the top of the screen that reserves H pixels (a top bar)
// It prints "ready" once its window is mapped and runs until its input closes.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {
xcb_connection_t *c;

xcb_atom_t atom(const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

void setAtoms(xcb_window_t window, const char *property, const xcb_atom_t *values, uint32_t count)
{
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom(property), XCB_ATOM_ATOM, 32, count, values);
}

// EWMH: a client message to the root asks the window manager to add or remove a state.
void askFullScreen(xcb_screen_t *screen, xcb_window_t window, bool full)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom("_NET_WM_STATE");
    message.data.data32[0] = full ? 1 : 0;
    message.data.data32[1] = atom("_NET_WM_STATE_FULLSCREEN");
    message.data.data32[3] = 1; // a normal application
    xcb_send_event(c, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(c);
}
} // namespace

int main(int argc, char **argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode != "window" && !(mode == "bar" && argc > 2)) {
        std::fprintf(stderr, "usage: nyro_x11_window window | bar HEIGHT\n");
        return 2;
    }
    c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "nyro_x11_window: no X server\n");
        return 1;
    }
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t height = mode == "bar" ? uint32_t(std::atoi(argv[2])) : 300;
    const uint32_t width = mode == "bar" ? screen->width_in_pixels : 400;
    const uint32_t values[] = {0x3465a4, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, mode == "bar" ? 0 : 200, uint16_t(width),
                      uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    const std::string title = mode == "bar" ? "nyro-test-bar" : "nyro-test-window";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        uint32_t(title.size()), title.data());
    if (mode == "bar") {
        const xcb_atom_t dock = atom("_NET_WM_WINDOW_TYPE_DOCK");
        setAtoms(window, "_NET_WM_WINDOW_TYPE", &dock, 1);
        const xcb_atom_t sticky[] = {atom("_NET_WM_STATE_STICKY"), atom("_NET_WM_STATE_ABOVE")};
        setAtoms(window, "_NET_WM_STATE", sticky, 2);
        const uint32_t strut[12] = {0, 0, height, 0, 0, 0, 0, 0, 0, width - 1, 0, 0};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32,
                            12, strut);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 32, 4, strut);
    }
    xcb_map_window(c, window);
    xcb_flush(c);
    while (xcb_generic_event_t *event = xcb_wait_for_event(c)) {
        const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
        std::free(event);
        if (mapped)
            break;
    }
    std::cout << "ready" << std::endl;

    for (std::string line; std::getline(std::cin, line);) {
        if (line == "full" || line == "normal")
            askFullScreen(screen, window, line == "full");
        std::cout << "ok" << std::endl;
    }
    xcb_disconnect(c);
    return 0;
}
