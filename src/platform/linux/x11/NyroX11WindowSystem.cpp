#include "platform/NyroWindowSystem.h"

#include "platform/linux/display/NyroDisplayPlatform.h"
#include "platform/linux/display/NyroQtScreens.h"
#include "platform/linux/x11/NyroXcbLiveArea.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QVector>
#include <QWidget>
#include <QWindow>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <map>
#include <string>

namespace {

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name), nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t result = reply->atom;
    std::free(reply);
    return result;
}

// The X window of a shown top-level widget, or none.
xcb_window_t windowOf(QWidget *window)
{
    return window && window->windowHandle() ? xcb_window_t(window->winId()) : xcb_window_t(XCB_WINDOW_NONE);
}

// True when no compositing manager draws the window's screen: the X server then shows the transparent
// parts of a translucent window as black, so the window's outline has to be cut out of it.
bool drawnWithoutCompositor(xcb_connection_t *connection, xcb_window_t window)
{
    // Under XWayland the Wayland compositor always draws the windows.
    if (NyroQtScreens::isXWayland())
        return false;
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    if (!geometry)
        return false;
    const xcb_window_t root = geometry->root;
    std::free(geometry);
    int screenNumber = 0;
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem; xcb_screen_next(&it), ++screenNumber) {
        if (it.data->root == root)
            break;
    }
    static std::map<int, xcb_atom_t> selections;
    auto known = selections.find(screenNumber);
    if (known == selections.end())
        known = selections.emplace(screenNumber, atom(connection, ("_NET_WM_CM_S" + std::to_string(screenNumber)).c_str())).first;
    const xcb_atom_t selection = known->second;
    if (!selection)
        return false;
    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    const bool alone = owner && owner->owner == XCB_WINDOW_NONE;
    std::free(owner);
    return alone;
}

// Watches the top-level windows on a connection of its own, so the event mask Qt keeps on the root
// window for itself stays as it is and Qt never sees these events.
class StackingWatcher : public QObject {
public:
    StackingWatcher(xcb_connection_t *connection, xcb_window_t own, std::function<void()> changed)
        : m_connection(connection), m_own(own), m_changed(std::move(changed)),
          m_notifier(xcb_get_file_descriptor(connection), QSocketNotifier::Read)
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection);
        connect(&m_notifier, &QSocketNotifier::activated, this, &StackingWatcher::read);
    }
    ~StackingWatcher() override { xcb_disconnect(m_connection); }

private:
    void read()
    {
        bool changed = false;
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            switch (event->response_type & 0x7f) {
            case XCB_MAP_NOTIFY:
                changed |= reinterpret_cast<xcb_map_notify_event_t *>(event)->window != m_own;
                break;
            case XCB_CONFIGURE_NOTIFY:
                // A restack says nothing more specific than a configure; our own raise comes back as a
                // configure of our window, which is not a change to answer.
                changed |= reinterpret_cast<xcb_configure_notify_event_t *>(event)->window != m_own;
                break;
            case XCB_CIRCULATE_NOTIFY:
                changed |= reinterpret_cast<xcb_circulate_notify_event_t *>(event)->window != m_own;
                break;
            default:
                break;
            }
            std::free(event);
        }
        if (xcb_connection_has_error(m_connection))
            m_notifier.setEnabled(false);
        if (changed && m_changed)
            m_changed();
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_own;
    std::function<void()> m_changed;
    QSocketNotifier m_notifier;
};

} // namespace

std::unique_ptr<QObject> NyroWindowSystem::watchStacking(QWidget *window, std::function<void()> changed)
{
    const xcb_window_t own = windowOf(window);
    if (!NyroXcbLiveArea::applicationConnection() || !own)
        return nullptr;
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return std::make_unique<StackingWatcher>(connection, own, std::move(changed));
}

bool NyroWindowSystem::isXWayland()
{
    static const bool xwayland = NyroXcbLiveArea::applicationConnection() && NyroQtScreens::isXWayland();
    return xwayland;
}

bool NyroWindowSystem::isLayerSurface() { return NyroDisplayPlatform::isNativeWayland(); }

bool NyroWindowSystem::canBeLayerSurface() { return NyroDisplayPlatform::nativeWaylandOffered(); }

namespace {
// The names our shell-integration plugin reads on the panel's window.
constexpr const char *layerSurfaceProperty = "nyroLayerSurface";
constexpr const char *keyboardProperty = "nyroKeyboard";
constexpr const char *keyboardHeldProperty = "nyroKeyboardHeld";
constexpr const char *overFullScreenProperty = "nyroOverFullScreen";
constexpr const char *overTopBarProperty = "nyroOverTopBar";
enum LayerKeyboard { noKeyboard = 0, keyboardNow = 1, keyboardOnClick = 2 };

void askLayerKeyboard(QWidget *window, LayerKeyboard mode)
{
    if (QWindow *handle = window ? window->windowHandle() : nullptr)
        handle->setProperty(keyboardProperty, int(mode));
}
} // namespace

void NyroWindowSystem::markPanelSurface(QWidget *window)
{
    if (!isLayerSurface() || !window->windowHandle())
        return;
    QWindow *handle = window->windowHandle();
    handle->setProperty(layerSurfaceProperty, true);
    // Kept on the widget too: Qt makes its native window anew at times.
    for (const char *name : {overFullScreenProperty, overTopBarProperty})
        handle->setProperty(name, window->property(name));
}

void NyroWindowSystem::setPanelLayering(QWidget *window, bool overFullScreen, bool overTopBar)
{
    if (!isLayerSurface())
        return;
    window->setProperty(overFullScreenProperty, overFullScreen);
    window->setProperty(overTopBarProperty, overTopBar);
    if (QWindow *handle = window->windowHandle()) {
        if (handle->property(overFullScreenProperty) != overFullScreen)
            handle->setProperty(overFullScreenProperty, overFullScreen);
        if (handle->property(overTopBarProperty) != overTopBar)
            handle->setProperty(overTopBarProperty, overTopBar);
    }
}

void NyroWindowSystem::keepPictureInPlace(QWidget *window)
{
    if (isLayerSurface())
        return;
    xcb_connection_t *connection = NyroXcbLiveArea::applicationConnection();
    const xcb_window_t id = windowOf(window);
    if (!connection || !id)
        return;
    const uint32_t gravity = XCB_GRAVITY_STATIC;
    xcb_change_window_attributes(connection, id, XCB_CW_BIT_GRAVITY, &gravity);
    xcb_flush(connection);
}

quintptr NyroWindowSystem::keyboardOwner()
{
    xcb_connection_t *connection = NyroXcbLiveArea::applicationConnection();
    if (!connection)
        return 0;
    xcb_get_input_focus_reply_t *reply = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    if (!reply)
        return 0;
    const xcb_window_t focus = reply->focus;
    std::free(reply);
    // None and PointerRoot are not windows to return to.
    return focus > xcb_window_t(XCB_INPUT_FOCUS_POINTER_ROOT) ? quintptr(focus) : 0;
}

void NyroWindowSystem::returnKeyboard(quintptr owner)
{
    xcb_connection_t *connection = NyroXcbLiveArea::applicationConnection();
    if (!connection)
        return;
    // The window may have gone or been hidden meanwhile: then the server refuses, and the keyboard
    // follows the pointer as it does on a bare X server.
    xcb_void_cookie_t cookie = xcb_set_input_focus_checked(connection, XCB_INPUT_FOCUS_POINTER_ROOT,
                                                           owner ? xcb_window_t(owner) : xcb_window_t(XCB_INPUT_FOCUS_POINTER_ROOT),
                                                           XCB_CURRENT_TIME);
    if (xcb_generic_error_t *error = xcb_request_check(connection, cookie)) {
        std::free(error);
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_CURRENT_TIME);
        xcb_flush(connection);
    }
}

void NyroWindowSystem::focusWindow(QWidget *window)
{
    if (isLayerSurface()) {
        // The compositor hands a layer surface the keyboard at once only while it asks for it exclusively.
        window->setProperty(keyboardHeldProperty, true);
        askLayerKeyboard(window, keyboardNow);
        return;
    }
    xcb_connection_t *connection = NyroXcbLiveArea::applicationConnection();
    const xcb_window_t id = windowOf(window);
    if (!connection || !id)
        return;
    // The same clock as the hand-back, so this later request is never refused as older.
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, id, XCB_CURRENT_TIME);
    xcb_flush(connection);
}

void NyroWindowSystem::holdKeyboard(QWidget *window)
{
    xcb_connection_t *connection = NyroXcbLiveArea::applicationConnection();
    const xcb_window_t id = windowOf(window);
    if (!connection || !id)
        return;
    // Owner events: keys meant for another window of ours (a menu, a dialog) still reach it.
    xcb_grab_keyboard_reply_t *reply = xcb_grab_keyboard_reply(
        connection,
        xcb_grab_keyboard(connection, 1, id, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
    std::free(reply);
}

void NyroWindowSystem::releaseKeyboard()
{
    xcb_connection_t *connection = NyroXcbLiveArea::applicationConnection();
    if (!connection)
        return;
    xcb_ungrab_keyboard(connection, XCB_CURRENT_TIME);
    xcb_flush(connection);
}

void NyroWindowSystem::setTakesKeyboardOnClick(QWidget *window, bool takes)
{
    if (isLayerSurface()) {
        if (!takes)
            window->setProperty(keyboardHeldProperty, false);
        askLayerKeyboard(window, !takes ? noKeyboard : window->property(keyboardHeldProperty).toBool() ? keyboardNow : keyboardOnClick);
        return;
    }
    xcb_connection_t *connection = NyroXcbLiveArea::applicationConnection();
    const xcb_window_t id = windowOf(window);
    if (!connection || !id)
        return;
    static const xcb_atom_t windowType = atom(connection, "_NET_WM_WINDOW_TYPE");
    static const xcb_atom_t dock = atom(connection, "_NET_WM_WINDOW_TYPE_DOCK");
    static const xcb_atom_t utility = atom(connection, "_NET_WM_WINDOW_TYPE_UTILITY");
    if (!windowType || !dock || !utility)
        return;
    // A utility window is one that wlroots never hands the keyboard; a dock alone takes it on a click.
    const xcb_atom_t types[] = {dock, utility};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, windowType, XCB_ATOM_ATOM, 32, takes ? 1 : 2, types);
    xcb_flush(connection);
}

void NyroWindowSystem::setInputRegion(QWidget *window, const QRegion &region)
{
    // A Wayland window's mask is its input region alone; it is drawn whole.
    if (isLayerSurface()) {
        if (QWindow *handle = window->windowHandle())
            handle->setMask(region);
        return;
    }
    xcb_connection_t *connection = NyroXcbLiveArea::applicationConnection();
    const xcb_window_t id = windowOf(window);
    if (!connection || !id)
        return;
    const xcb_query_extension_reply_t *shape = xcb_get_extension_data(connection, &xcb_shape_id);
    if (!shape || !shape->present)
        return;
    const qreal ratio = window->devicePixelRatio();
    QVector<xcb_rectangle_t> rects;
    rects.reserve(region.rectCount());
    for (const QRect &r : region) {
        const QRect native(QPoint(qFloor(r.left() * ratio), qFloor(r.top() * ratio)),
                           QPoint(qCeil((r.right() + 1) * ratio) - 1, qCeil((r.bottom() + 1) * ratio) - 1));
        rects.append({int16_t(native.x()), int16_t(native.y()), uint16_t(native.width()), uint16_t(native.height())});
    }
    xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, id, 0, 0,
                         uint32_t(rects.size()), rects.constData());
    // Asked each time, since a compositing manager may come or go; with one, the window is drawn whole.
    if (drawnWithoutCompositor(connection, id))
        xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, id, 0,
                             0, uint32_t(rects.size()), rects.constData());
    else
        xcb_shape_mask(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, id, 0, 0, XCB_PIXMAP_NONE);
    xcb_flush(connection);
}
