// Puts a copy on a Wayland compositor's clipboard through data-control, as a password manager does, and
// serves it until killed: nyro_wl_copy TEXT [MIME=VALUE ...]. Each extra pair is offered beside the
// text's types (x-kde-passwordManagerHint=secret, application/x-nspasteboard-concealed-type=). Every time
// another program asks for one of the types, "asked TYPE" is printed, so a test can tell that the text of
// a secret copy was never asked for. Prints "ready" once the copy is the clipboard's.
#include "wlr-data-control-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {
wl_seat *seat = nullptr;
// Both stay null until the registry announces them, and main gives up if either is still null
// after its first roundtrip.
zwlr_data_control_manager_v1 *manager = nullptr;
// Type and value pairs in the order they are offered. The three text types go in first, and send
// looks a request up here by type.
std::vector<std::pair<std::string, std::string>> offered;
bool cancelled = false;

// Called for each global while main waits in its first roundtrip. Where a compositor has several
// seats, the first one announced is kept.
void global(void *, wl_registry *registry, uint32_t name, const char *interface, uint32_t)
{
    if (std::strcmp(interface, zwlr_data_control_manager_v1_interface.name) == 0)
        manager = static_cast<zwlr_data_control_manager_v1 *>(
            wl_registry_bind(registry, name, &zwlr_data_control_manager_v1_interface, 1));
    else if (!seat && std::strcmp(interface, wl_seat_interface.name) == 0)
        seat = static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
}
void globalRemove(void *, wl_registry *, uint32_t) {}
const wl_registry_listener registryListener{global, globalRemove};

// Answers one paste: the compositor hands over the writing end of a pipe, and closing it tells the
// reader that the value is complete. A type with an empty value therefore gives an empty answer
// instead of leaving the reader waiting.
void send(void *, zwlr_data_control_source_v1 *, const char *type, int32_t fd)
{
    std::printf("asked %s\n", type);
    // Output to a pipe is held back in a buffer, so without the flush a test would not see the
    // line while this program still runs.
    std::fflush(stdout);
    for (const auto &[name, value] : offered) {
        if (name == type) {
            const ssize_t written = ::write(fd, value.data(), value.size());
            (void)written;
            break;
        }
    }
    ::close(fd);
}
// Sent once another copy replaces this one. It only sets the flag, and the loop in main ends after
// the dispatch that delivered it.
void cancel(void *, zwlr_data_control_source_v1 *) { cancelled = true; }
const zwlr_data_control_source_v1_listener sourceListener{send, cancel};

// Each new clipboard content is announced with an offer object that this client must free. Nothing
// is read here, so it goes at once.
void dataOffer(void *, zwlr_data_control_device_v1 *, zwlr_data_control_offer_v1 *offer)
{
    zwlr_data_control_offer_v1_destroy(offer);
}
void selection(void *, zwlr_data_control_device_v1 *, zwlr_data_control_offer_v1 *) {}
void finished(void *, zwlr_data_control_device_v1 *) {}
void primary(void *, zwlr_data_control_device_v1 *, zwlr_data_control_offer_v1 *) {}
// The entries are matched by position, so they must keep the order of the events in the protocol.
const zwlr_data_control_device_v1_listener deviceListener{dataOffer, selection, finished, primary};
} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: nyro_wl_copy TEXT [MIME=VALUE ...]\n");
        return 2;
    }
    for (const char *type : {"text/plain;charset=utf-8", "text/plain", "UTF8_STRING"})
        offered.emplace_back(type, argv[1]);
    for (int i = 2; i < argc; ++i) {
        const std::string pair = argv[i];
        // Splits at the first equals sign, so a value may hold more of them. An argument without
        // one becomes a type with an empty value.
        const auto equals = pair.find('=');
        offered.emplace_back(pair.substr(0, equals), equals == std::string::npos ? "" : pair.substr(equals + 1));
    }
    wl_display *display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "no Wayland compositor\n");
        return 1;
    }
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, nullptr);
    // The globals arrive as events. The roundtrip returns once they have been handled, so the
    // check below sees the final answer.
    wl_display_roundtrip(display);
    if (!manager || !seat) {
        std::fprintf(stderr, "the compositor offers no data-control\n");
        return 1;
    }
    zwlr_data_control_device_v1 *device = zwlr_data_control_manager_v1_get_data_device(manager, seat);
    zwlr_data_control_device_v1_add_listener(device, &deviceListener, nullptr);
    zwlr_data_control_source_v1 *source = zwlr_data_control_manager_v1_create_data_source(manager);
    zwlr_data_control_source_v1_add_listener(source, &sourceListener, nullptr);
    // The types have to be offered before set_selection, as the protocol treats a later offer as
    // an error.
    for (const auto &entry : offered)
        zwlr_data_control_source_v1_offer(source, entry.first.c_str());
    zwlr_data_control_device_v1_set_selection(device, source);
    // Waits until the compositor has handled the selection, so that "ready" is not printed too
    // early.
    wl_display_roundtrip(display);
    std::printf("ready\n");
    std::fflush(stdout);
    // Each dispatch blocks until events come and runs send or cancel from here. A lost connection
    // gives -1 and ends the loop too.
    while (!cancelled && wl_display_dispatch(display) != -1) {
    }
    wl_display_disconnect(display);
    return 0;
}
