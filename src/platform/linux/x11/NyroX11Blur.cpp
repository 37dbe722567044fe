// Blur behind the panel where the compositor offers it. On an X screen whose compositing manager does
// (KWin, also for XWayland windows under KWin's Wayland session) the window names the region in
// _KDE_NET_WM_BLUR_BEHIND_REGION, a list of rectangles (x, y, width, height) in the window's pixels, and
// KWin tells that its blur runs by a property of the same name on the root window. A native layer
// surface asks through org_kde_kwin_blur (platform/linux/wayland).
#include "platform/linux/wayland/NyroWaylandBlur.h"
#include "platform/linux/x11/NyroXcbLiveArea.h"
#include "platform/NyroWindowSystem.h"

#include <QElapsedTimer>
#include <QVector>
#include <QWidget>
#include <QWindow>
#include <QtMath>
#include <cstdlib>
#include <xcb/xcb.h>

namespace {

xcb_atom_t blurAtom(xcb_connection_t *connection)
{
    static const char name[] = "_KDE_NET_WM_BLUR_BEHIND_REGION";
    static xcb_atom_t atom = XCB_ATOM_NONE;
    if (atom == XCB_ATOM_NONE) {
        xcb_intern_atom_reply_t *reply =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(sizeof name - 1), name), nullptr);
        if (reply) {
            atom = reply->atom;
            std::free(reply);
        }
    }
    return atom;
}

bool rootAnnouncesBlur(xcb_connection_t *connection, xcb_atom_t atom)
{
    const xcb_setup_t *setup = xcb_get_setup(connection);
    const xcb_screen_iterator_t screen = xcb_setup_roots_iterator(setup);
    if (!screen.data)
        return false;
    xcb_list_properties_reply_t *reply =
        xcb_list_properties_reply(connection, xcb_list_properties(connection, screen.data->root), nullptr);
    if (!reply)
        return false;
    const xcb_atom_t *atoms = xcb_list_properties_atoms(reply);
    bool found = false;
    for (int i = 0; i < xcb_list_properties_atoms_length(reply) && !found; ++i)
        found = atoms[i] == atom;
    std::free(reply);
    return found;
}

} // namespace

bool NyroWindowSystem::setBlurRegion(QWidget *window, const QRegion &region)
{
    // A native Wayland surface asks KWin through org_kde_kwin_blur.
    if (isLayerSurface())
        return window && NyroWaylandBlur::setRegion(window->windowHandle(), region);
    xcb_connection_t *connection = NyroXcbLiveArea::applicationConnection();
    if (!connection || !window || !window->windowHandle())
        return false;
    const xcb_window_t id = xcb_window_t(window->winId());
    const xcb_atom_t atom = blurAtom(connection);
    if (!id || atom == XCB_ATOM_NONE)
        return false;
    const qreal ratio = window->devicePixelRatio();
    QVector<uint32_t> rects;
    rects.reserve(region.rectCount() * 4);
    for (const QRect &r : region) {
        const int left = qFloor(r.left() * ratio), top = qFloor(r.top() * ratio);
        rects << uint32_t(left) << uint32_t(top) << uint32_t(qCeil((r.right() + 1) * ratio) - left)
              << uint32_t(qCeil((r.bottom() + 1) * ratio) - top);
    }
    if (rects.isEmpty())
        xcb_delete_property(connection, id, atom);
    else
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atom, XCB_ATOM_CARDINAL, 32, uint32_t(rects.size()),
                            rects.constData());
    xcb_flush(connection);
    // Asked of the server at most every few seconds: the region follows every step of the panel's motion.
    static QElapsedTimer askedAt;
    static bool announced = false;
    if (!askedAt.isValid() || askedAt.elapsed() > 3000) {
        announced = rootAnnouncesBlur(connection, atom);
        askedAt.start();
    }
    return !rects.isEmpty() && announced;
}
