// Owns the CLIPBOARD selection with the text in the last argument and hangs, like a busy program, until
// told otherwise: it prints "owner" once it owns the selection and "request" for each request; when a
// line arrives on standard input it answers the requests waiting so far, and every later one at once.
// Options, before the text:
//   --answer                 answers at once, without waiting for a line
//   --hint VALUE             also offers x-kde-passwordManagerHint with VALUE, as password managers do
//   --class INSTANCE,CLASS   WM_CLASS of the owning program
//   --leader                 puts WM_CLASS on a separate client-leader window (WM_CLIENT_LEADER), as
//                            toolkits do, instead of the hidden window that owns the selection
//   --sibling                puts WM_CLASS on another top-level window of the same connection only
// Each answered request also prints the target's name ("sent TARGET").
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
xcb_atom_t intern(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return atom;
}

void say(const char *line)
{
    std::puts(line);
    std::fflush(stdout);
}
} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2)
        return 2;
    bool hanging = true;
    bool leader = false;
    bool sibling = false;
    std::string hint;
    std::string windowClass;
    bool hasHint = false;
    for (int i = 1; i < argc - 1; ++i) {
        const std::string option = argv[i];
        if (option == "--answer") {
            hanging = false;
        } else if (option == "--hint" && i + 1 < argc - 1) {
            hint = argv[++i];
            hasHint = true;
        } else if (option == "--class" && i + 1 < argc - 1) {
            windowClass = argv[++i];
            for (char &ch : windowClass) {
                if (ch == ',')
                    ch = '\0';
            }
            windowClass.push_back('\0');
        } else if (option == "--leader") {
            leader = true;
        } else if (option == "--sibling") {
            sibling = true;
        } else {
            return 2;
        }
    }
    const std::string text = argv[argc - 1];
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 1;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t clipboard = intern(c, "CLIPBOARD");
    const xcb_atom_t utf8 = intern(c, "UTF8_STRING");
    const xcb_atom_t targets = intern(c, "TARGETS");
    const xcb_atom_t hintAtom = intern(c, "x-kde-passwordManagerHint");
    if (!windowClass.empty()) {
        xcb_window_t named = window;
        if (leader || sibling) {
            named = xcb_generate_id(c);
            xcb_create_window(c, XCB_COPY_FROM_PARENT, named, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                              XCB_COPY_FROM_PARENT, 0, nullptr);
        }
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, named, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            uint32_t(windowClass.size()), windowClass.data());
        if (leader) {
            const xcb_atom_t clientLeader = intern(c, "WM_CLIENT_LEADER");
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, clientLeader, XCB_ATOM_WINDOW, 32, 1, &named);
        }
    }
    xcb_set_selection_owner(c, window, clipboard, XCB_CURRENT_TIME);
    xcb_flush(c);
    say("owner");

    std::vector<xcb_selection_request_event_t> waiting;
    auto answer = [&](const xcb_selection_request_event_t &request) {
        xcb_atom_t property = request.property == XCB_ATOM_NONE ? request.target : request.property;
        if (request.target == utf8) {
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, utf8, 8, uint32_t(text.size()),
                                text.data());
            say("sent UTF8_STRING");
        } else if (request.target == targets) {
            const xcb_atom_t offered[] = {targets, utf8, hintAtom};
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32,
                                hasHint ? 3 : 2, offered);
        } else if (hasHint && request.target == hintAtom) {
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, hintAtom, 8,
                                uint32_t(hint.size()), hint.data());
            say("sent x-kde-passwordManagerHint");
        } else {
            property = XCB_ATOM_NONE;
        }
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = property;
        xcb_send_event(c, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&notify));
        xcb_flush(c);
    };

    for (;;) {
        pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        ::poll(fds, 2, -1);
        if (fds[1].revents) {
            char line[256];
            if (!std::fgets(line, sizeof line, stdin))
                return 0;
            hanging = false;
            for (const auto &request : waiting)
                answer(request);
            waiting.clear();
        }
        while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_SELECTION_REQUEST) {
                const auto &request = *reinterpret_cast<xcb_selection_request_event_t *>(event);
                say("request");
                if (hanging)
                    waiting.push_back(request);
                else
                    answer(request);
            } else if (type == XCB_SELECTION_CLEAR) {
                std::free(event);
                return 0;
            }
            std::free(event);
        }
        if (xcb_connection_has_error(c))
            return 1;
    }
}
