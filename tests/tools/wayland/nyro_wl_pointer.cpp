// Drives the pointer of a wlroots compositor (sway) the way a person's mouse would, through its virtual
// pointer protocol. Usage:
//   nyro_wl_pointer WIDTH HEIGHT
// with WIDTH x HEIGHT the compositor's layout; it then reads commands from its input, one a line:
//   move X Y   (absolute, in layout pixels)   press | release | click   (left button)   wait MS
//   rightclick (the right button, as for a context menu)
//   size W H   (the layout's new size, after a monitor came or went)
// and answers each, once the compositor has taken it, with "ok" (or "error: WHY") on a line of its own.
// The one virtual pointer lives until the input ends: sway 1.7 (wlroots 0.15) can crash when a seat
// loses its only pointer while XWayland holds a relative pointer on it.
// Exits 1 with a one-line reason when the compositor is not there or offers no virtual pointer.

#include "wlr-virtual-pointer-client-protocol.h"

#include <wayland-client.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

constexpr uint32_t leftButton = 0x110; // BTN_LEFT
constexpr uint32_t rightButton = 0x111; // BTN_RIGHT

wl_seat *g_seat = nullptr;
zwlr_virtual_pointer_manager_v1 *g_manager = nullptr;

void global(void *, wl_registry *registry, uint32_t name, const char *interface, uint32_t)
{
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !g_seat)
        g_seat = static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        g_manager = static_cast<zwlr_virtual_pointer_manager_v1 *>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
}

void globalRemove(void *, wl_registry *, uint32_t) {}

const wl_registry_listener registryListener{global, globalRemove};

uint32_t nowMs()
{
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

int fail(const char *why)
{
    std::fprintf(stderr, "nyro_wl_pointer: %s\n", why);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return fail("usage: nyro_wl_pointer WIDTH HEIGHT");
    uint32_t width = uint32_t(std::atoi(argv[1]));
    uint32_t height = uint32_t(std::atoi(argv[2]));
    if (!width || !height)
        return fail("the layout size must be positive");

    wl_display *display = wl_display_connect(nullptr);
    if (!display)
        return fail("no Wayland compositor to connect to");
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, nullptr);
    wl_display_roundtrip(display);
    if (!g_manager)
        return fail("the compositor offers no virtual pointer");
    zwlr_virtual_pointer_v1 *pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(g_manager, g_seat);

    std::printf("ready\n");
    std::fflush(stdout);
    auto button = [&](uint32_t state, uint32_t which = leftButton) {
        zwlr_virtual_pointer_v1_button(pointer, nowMs(), which, state);
        zwlr_virtual_pointer_v1_frame(pointer);
    };
    char line[256];
    while (std::fgets(line, sizeof line, stdin)) {
        char command[32] = {};
        int a = 0, b = 0;
        const int fields = std::sscanf(line, "%31s %d %d", command, &a, &b);
        bool known = true;
        if (fields == 3 && std::strcmp(command, "move") == 0) {
            const auto x = uint32_t(a < 0 ? 0 : a), y = uint32_t(b < 0 ? 0 : b);
            zwlr_virtual_pointer_v1_motion_absolute(pointer, nowMs(), x < width ? x : width - 1,
                                                    y < height ? y : height - 1, width, height);
            zwlr_virtual_pointer_v1_frame(pointer);
        } else if (fields >= 1 && std::strcmp(command, "press") == 0) {
            button(WL_POINTER_BUTTON_STATE_PRESSED);
        } else if (fields >= 1 && std::strcmp(command, "release") == 0) {
            button(WL_POINTER_BUTTON_STATE_RELEASED);
        } else if (fields >= 1 && std::strcmp(command, "click") == 0) {
            button(WL_POINTER_BUTTON_STATE_PRESSED);
            wl_display_roundtrip(display);
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            button(WL_POINTER_BUTTON_STATE_RELEASED);
        } else if (fields >= 1 && std::strcmp(command, "rightclick") == 0) {
            button(WL_POINTER_BUTTON_STATE_PRESSED, rightButton);
            wl_display_roundtrip(display);
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            button(WL_POINTER_BUTTON_STATE_RELEASED, rightButton);
        } else if (fields == 3 && std::strcmp(command, "size") == 0 && a > 0 && b > 0) {
            width = uint32_t(a);
            height = uint32_t(b);
        } else if (fields >= 2 && std::strcmp(command, "wait") == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(a));
        } else {
            known = false;
        }
        if (wl_display_roundtrip(display) < 0)
            return fail("the compositor went away");
        std::printf(known ? "ok\n" : "error: unknown command\n");
        std::fflush(stdout);
    }
    zwlr_virtual_pointer_v1_destroy(pointer);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
