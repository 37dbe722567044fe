// Drives the pointer of a wlroots compositor (sway) the way a person's mouse would, through its virtual
// pointer protocol, or of KWin through its fake-input protocol (offered when KWin runs with
// KWIN_WAYLAND_NO_PERMISSION_CHECKS=1), which also gives keys. Usage:
//   nyro_wl_pointer WIDTH HEIGHT
// with WIDTH x HEIGHT the compositor's layout; it then reads commands from its input, one a line:
//   move X Y   (absolute, in layout pixels)   press | release | click   (left button)   wait MS
//   rightclick (the right button, as for a context menu)
//   size W H   (the layout's new size, after a monitor came or went)
//   type TEXT  key NAME   (KWin only: characters of a US layout; Escape, Return, Tab, BackSpace)
// and answers each, once the compositor has taken it, with "ok" (or "error: WHY") on a line of its own.
// The one virtual pointer lives until the input ends: sway 1.7 (wlroots 0.15) can crash when a seat
// loses its only pointer while XWayland holds a relative pointer on it.
// Exits 1 with a one-line reason when the compositor is not there or offers no virtual pointer.

#include "wlr-virtual-pointer-client-protocol.h"
#ifdef NYRO_HAS_FAKE_INPUT
#include "fake-input-client-protocol.h"
#endif

#include <wayland-client.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

constexpr uint32_t leftButton = 0x110; // BTN_LEFT
constexpr uint32_t rightButton = 0x111; // BTN_RIGHT

wl_seat *g_seat = nullptr;
zwlr_virtual_pointer_manager_v1 *g_manager = nullptr;
#ifdef NYRO_HAS_FAKE_INPUT
org_kde_kwin_fake_input *g_fake = nullptr;
#endif

void global(void *, wl_registry *registry, uint32_t name, const char *interface, uint32_t version)
{
#ifdef NYRO_HAS_FAKE_INPUT
    // Absolute motion came with version 3, keys with version 4 (KWin 5.27).
    if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4) {
        g_fake = static_cast<org_kde_kwin_fake_input *>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
        return;
    }
#else
    (void)version;
#endif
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

// Linux key codes of a US layout: the key of each character, and whether it needs Shift.
struct Key {
    uint32_t code = 0;
    bool shift = false;
};

Key keyOf(char c)
{
    static const char *rows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'", "zxcvbnm,./"};
    static const char *shifted[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"", "ZXCVBNM<>?"};
    static const uint32_t firstCode[] = {2, 16, 30, 44};
    for (int row = 0; row < 4; ++row) {
        if (const char *at = std::strchr(rows[row], c); at && c)
            return {uint32_t(firstCode[row] + (at - rows[row])), false};
        if (const char *at = std::strchr(shifted[row], c); at && c)
            return {uint32_t(firstCode[row] + (at - shifted[row])), true};
    }
    if (c == ' ')
        return {57, false};
    return {};
}

uint32_t namedKey(const char *name)
{
    struct Named {
        const char *name;
        uint32_t code;
    };
    static const Named keys[] = {{"Escape", 1}, {"Return", 28}, {"Tab", 15}, {"BackSpace", 14}};
    for (const Named &k : keys)
        if (std::strcmp(k.name, name) == 0)
            return k.code;
    return 0;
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
    zwlr_virtual_pointer_v1 *pointer = nullptr;
    bool fake = false;
    if (g_manager) {
        pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(g_manager, g_seat);
    } else {
#ifdef NYRO_HAS_FAKE_INPUT
        fake = g_fake;
        if (fake)
            org_kde_kwin_fake_input_authenticate(g_fake, "nyro_wl_pointer", "drives the tests' pointer");
#endif
    }
    if (!pointer && !fake)
        return fail("the compositor offers no virtual pointer");

    std::printf("ready\n");
    std::fflush(stdout);
    auto button = [&](uint32_t state, uint32_t which = leftButton) {
#ifdef NYRO_HAS_FAKE_INPUT
        if (fake) {
            org_kde_kwin_fake_input_button(g_fake, which, state);
            return;
        }
#endif
        zwlr_virtual_pointer_v1_button(pointer, nowMs(), which, state);
        zwlr_virtual_pointer_v1_frame(pointer);
    };
    // One key down and up again, with Shift around it when asked; false when there are no keys here.
    auto tap = [&](uint32_t code, bool shift) {
#ifdef NYRO_HAS_FAKE_INPUT
        if (!fake || !code)
            return false;
        constexpr uint32_t leftShift = 42;
        if (shift)
            org_kde_kwin_fake_input_keyboard_key(g_fake, leftShift, WL_KEYBOARD_KEY_STATE_PRESSED);
        org_kde_kwin_fake_input_keyboard_key(g_fake, code, WL_KEYBOARD_KEY_STATE_PRESSED);
        wl_display_roundtrip(display);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        org_kde_kwin_fake_input_keyboard_key(g_fake, code, WL_KEYBOARD_KEY_STATE_RELEASED);
        if (shift)
            org_kde_kwin_fake_input_keyboard_key(g_fake, leftShift, WL_KEYBOARD_KEY_STATE_RELEASED);
        wl_display_roundtrip(display);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return true;
#else
        (void)code;
        (void)shift;
        return false;
#endif
    };
    char line[256];
    while (std::fgets(line, sizeof line, stdin)) {
        char command[32] = {};
        int a = 0, b = 0;
        const int fields = std::sscanf(line, "%31s %d %d", command, &a, &b);
        bool known = true;
        if (fields == 3 && std::strcmp(command, "move") == 0) {
            const auto x = uint32_t(a < 0 ? 0 : a), y = uint32_t(b < 0 ? 0 : b);
            const uint32_t cx = x < width ? x : width - 1, cy = y < height ? y : height - 1;
#ifdef NYRO_HAS_FAKE_INPUT
            if (fake)
                org_kde_kwin_fake_input_pointer_motion_absolute(g_fake, wl_fixed_from_int(int(cx)), wl_fixed_from_int(int(cy)));
#endif
            if (pointer) {
                zwlr_virtual_pointer_v1_motion_absolute(pointer, nowMs(), cx, cy, width, height);
                zwlr_virtual_pointer_v1_frame(pointer);
            }
        } else if (std::strcmp(command, "type") == 0) {
            std::string text(line + std::strlen("type"));
            text = text.substr(text.find_first_not_of(' ') == std::string::npos ? text.size() : text.find_first_not_of(' '));
            while (!text.empty() && text.back() == '\n')
                text.pop_back();
            for (char c : text) {
                const Key k = keyOf(c);
                known = known && tap(k.code, k.shift);
            }
        } else if (std::strcmp(command, "key") == 0) {
            char name[32] = {};
            known = std::sscanf(line, "%*s %31s", name) == 1 && tap(namedKey(name), false);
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
    if (pointer)
        zwlr_virtual_pointer_v1_destroy(pointer);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
