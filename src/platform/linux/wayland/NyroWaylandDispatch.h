#pragma once

#include <wayland-client.h>

#include <poll.h>

// One turn of a Wayland connection of our own, for a socket notifier that says it can be read: reads
// what has arrived without blocking, runs its handlers and sends what they asked for. Preparing the
// read first keeps another thread reading the same display from losing events to us.
inline void nyroDispatchWaylandOnce(wl_display *display)
{
    while (wl_display_prepare_read(display) != 0)
        wl_display_dispatch_pending(display);
    pollfd p{wl_display_get_fd(display), POLLIN, 0};
    if (::poll(&p, 1, 0) > 0)
        wl_display_read_events(display);
    else
        wl_display_cancel_read(display);
    wl_display_dispatch_pending(display);
    wl_display_flush(display);
}
