/*
 * Puts KWin's blur behind a Wayland window, over the connection Qt already has to the compositor.
 * The first call with a display looks up the compositor's globals and keeps them; each window then
 * has an entry with its surface and blur object. A call renews the entry if the surface changed,
 * then sends the region or, when it is empty, takes the blur away. The tables are static and have
 * no lock, so calls belong on Qt's GUI thread.
 */
#include "platform/linux/wayland/NyroWaylandBlur.h"

#ifdef NYRO_HAS_KWIN_BLUR

#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <blur-client-protocol.h>
#include <cstring>
#include <wayland-client.h>

namespace {

// The compositor's globals, bound once on a queue of our own so that Qt's event thread never sees them.
struct Globals {
    wl_event_queue *queue = nullptr;
    wl_compositor *compositor = nullptr;
    org_kde_kwin_blur_manager *manager = nullptr;
    // Set at the first look whether or not a blur manager is found, so the compositor is asked
    // once. A null display leaves it unset, and a later call tries again.
    bool looked = false;
};

void global(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t version)
{
    auto *g = static_cast<Globals *>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0)
        g->compositor = static_cast<wl_compositor *>(wl_registry_bind(registry, name, &wl_compositor_interface, qMin(version, 4u)));
    else if (std::strcmp(interface, org_kde_kwin_blur_manager_interface.name) == 0)
        g->manager = static_cast<org_kde_kwin_blur_manager *>(
            wl_registry_bind(registry, name, &org_kde_kwin_blur_manager_interface, 1));
}

void globalRemove(void *, wl_registry *, uint32_t) {}

const wl_registry_listener registryListener{global, globalRemove};

Globals &globals(wl_display *display)
{
    static Globals g;
    if (g.looked || !display)
        return g;
    g.looked = true;
    g.queue = wl_display_create_queue(display);
    // Objects made from the wrapper start out on our queue, so no registry event can reach Qt's
    // queue before the registry is moved.
    auto *wrapped = static_cast<wl_display *>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(wrapped), g.queue);
    wl_registry *registry = wl_display_get_registry(wrapped);
    wl_proxy_wrapper_destroy(wrapped);
    wl_registry_add_listener(registry, &registryListener, &g);
    wl_display_roundtrip_queue(display, g.queue);
    wl_registry_destroy(registry);
    return g;
}

// One blur object per surface, made anew when Qt makes the window's surface anew.
struct Blur {
    wl_surface *surface = nullptr;
    org_kde_kwin_blur *blur = nullptr;
};
QHash<QWindow *, Blur> &blurs()
{
    static QHash<QWindow *, Blur> all;
    return all;
}

} // namespace

bool NyroWaylandBlur::setRegion(QWindow *window, const QRegion &region)
{
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    if (!window || !native || QGuiApplication::platformName() != u"wayland")
        return false;
    auto *display = static_cast<wl_display *>(native->nativeResourceForIntegration("wl_display"));
    Globals &g = globals(display);
    if (!g.manager || !g.compositor)
        return false;
    auto *surface = static_cast<wl_surface *>(native->nativeResourceForWindow("surface", window));
    if (!surface)
        return false;

    Blur &entry = blurs()[window];
    if (entry.surface != surface) {
        // The old surface went with its window's old native window; its blur object goes too.
        if (entry.blur)
            org_kde_kwin_blur_release(entry.blur);
        entry = {surface, org_kde_kwin_blur_manager_create(g.manager, surface)};
        // The table is keyed by address: an entry that outlived its window would be found by a new
        // window at the same address. Several surfaces mean several connections, and removing
        // twice does nothing.
        QObject::connect(window, &QObject::destroyed, window, [window] { blurs().remove(window); });
    }
    if (region.isEmpty()) {
        org_kde_kwin_blur_manager_unset(g.manager, surface);
        org_kde_kwin_blur_release(entry.blur);
        // `entry` refers into this table and must not be used after the removal.
        blurs().remove(window);
    } else {
        wl_region *area = wl_compositor_create_region(g.compositor);
        for (const QRect &r : region)
            wl_region_add(area, r.x(), r.y(), r.width(), r.height());
        org_kde_kwin_blur_set_region(entry.blur, area);
        org_kde_kwin_blur_commit(entry.blur);
        wl_region_destroy(area);
    }
    // The blur is state of the surface: it applies with the next commit, which the next frame makes.
    window->requestUpdate();
    wl_display_flush(display);
    // Clearing the blur answers false, as a missing blur manager does; true means a region was
    // sent.
    return !region.isEmpty();
}

#else

bool NyroWaylandBlur::setRegion(QWindow *, const QRegion &) { return false; }

#endif
