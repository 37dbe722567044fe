#include "platform/linux/display/NyroQtScreens.h"

#include "platform/linux/wayland/NyroWaylandToplevels.h"
#include "platform/linux/x11/NyroX11FullScreen.h"
#include "platform/linux/x11/NyroXcbEnterWatch.h"
#include "platform/linux/x11/NyroXcbPointerRelay.h"

#include <QCursor>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <utility>

NyroQtScreens::NyroQtScreens(QObject *parent) : NyroScreens(parent)
{
    m_coalesce.setSingleShot(true);
    m_coalesce.setInterval(0);
    m_notch = NyroNotchProbe::readMachine();
    connect(&m_coalesce, &QTimer::timeout, this, [this] {
        m_notch = NyroNotchProbe::readMachine();
        emit changed();
    });
    // Where the pointer is over our own windows (on Wayland the only place it is known), and the pointer
    // coming onto them while a watch waits for it.
    qGuiApp->installEventFilter(this);

    // Qt reports some changes while it is still rebuilding its screen list; answering after the
    // event loop turns over sees the finished list.
    auto schedule = [this] { m_coalesce.start(); };
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this, schedule](QScreen *screen) {
        watch(screen);
        schedule();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, schedule);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, schedule);
    for (QScreen *screen : QGuiApplication::screens())
        watch(screen);

    // The compositor's own report covers native Wayland and X11 windows alike; XWayland sees only the latter.
    if (QGuiApplication::platformName() == u"wayland")
        m_toplevels = NyroWaylandToplevels::connectToCompositor();
    if (m_toplevels) {
        connect(m_toplevels.get(), &NyroWaylandToplevels::changed, this, &NyroScreens::fullScreenChanged);
        return;
    }
    m_fullScreen = new NyroX11FullScreen(this);
    connect(m_fullScreen, &NyroX11FullScreen::changed, this, &NyroScreens::fullScreenChanged);
}

std::optional<QRectF> NyroQtScreens::fullScreenWindow() const
{
    return m_toplevels ? m_toplevels->fullScreenWindow() : m_fullScreen->window();
}

void NyroQtScreens::watch(QScreen *screen)
{
    connect(screen, &QScreen::geometryChanged, &m_coalesce, qOverload<>(&QTimer::start));
    // A top bar that comes, goes or changes height (the work area the window manager publishes).
    connect(screen, &QScreen::availableGeometryChanged, &m_coalesce, qOverload<>(&QTimer::start));
}

NyroScreenInfo NyroQtScreens::info(const QScreen *screen, const std::optional<NyroBuiltInNotch> &notch)
{
    NyroScreenInfo info;
    info.name = screen->name();
    // The whole screen, not its available part: the panel sits above the desktop's own panels.
    info.frame = QRectF(screen->geometry());
    info.topBarHeight = std::max(0, screen->availableGeometry().top() - screen->geometry().top());
    NyroNotchProbe::apply(notch, info);
    return info;
}

namespace {
// Qt calls some screen primary in any case; X11 desktops name one in RandR, XWayland never does.
bool desktopNamesPrimary()
{
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return true; // not on X11: Qt's primary screen is the platform's own
    const xcb_query_extension_reply_t *randr = xcb_get_extension_data(connection, &xcb_randr_id);
    if (!randr || !randr->present)
        return false;
    const xcb_screen_t *root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    xcb_randr_get_output_primary_reply_t *reply =
        xcb_randr_get_output_primary_reply(connection, xcb_randr_get_output_primary(connection, root->root), nullptr);
    const bool named = reply && reply->output != XCB_NONE;
    free(reply);
    return named;
}
} // namespace

std::optional<NyroScreenInfo> NyroQtScreens::mainScreen() const
{
    if (!desktopNamesPrimary())
        return std::nullopt;
    if (const QScreen *primary = QGuiApplication::primaryScreen())
        return info(primary, m_notch);
    return std::nullopt;
}

QList<NyroScreenInfo> NyroQtScreens::screens() const
{
    QList<NyroScreenInfo> result;
    for (const QScreen *screen : QGuiApplication::screens())
        result.append(info(screen, m_notch));
    return result;
}

bool NyroQtScreens::isXWayland()
{
    const QList<QScreen *> all = QGuiApplication::screens();
    return !all.isEmpty() && std::all_of(all.begin(), all.end(), [](const QScreen *screen) {
        return screen->name().startsWith(QLatin1String("XWAYLAND"));
    });
}

NyroQtScreens::~NyroQtScreens()
{
    stopWatchingPointer();
}

bool NyroQtScreens::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Enter || type == QEvent::Leave || type == QEvent::MouseMove) {
        if (auto *window = qobject_cast<QWindow *>(watched)) {
            if (type == QEvent::Leave) {
                if (m_pointerWindow == window)
                    m_pointerWindow = nullptr;
            } else {
                m_pointerWindow = window;
                m_pointerPosition = static_cast<QSinglePointEvent *>(event)->globalPosition();
            }
            // The pointer came onto one of our windows, or went where the watcher waits for it: the
            // watcher looks for itself, after this event.
            const bool news = !m_leaving ? type == QEvent::Enter || type == QEvent::MouseMove
                                         : type != QEvent::MouseMove || !m_leaving->contains(m_pointerPosition);
            if (m_reached && !m_watchedByFrames && news) {
                const quint64 watch = m_watch;
                QMetaObject::invokeMethod(this, [this, watch] { pointerReached(watch); }, Qt::QueuedConnection);
            }
        }
    }
    return NyroScreens::eventFilter(watched, event);
}

QPointF NyroQtScreens::pointer() const
{
    // A Wayland client learns where the pointer is only while it is over one of its own surfaces.
    if (QGuiApplication::platformName() == u"wayland")
        // A window hidden under the pointer (a menu that closed) is told of no leaving.
        return m_pointerWindow && m_pointerWindow->isVisible() ? m_pointerPosition : nowhere();
    // Fifteen checks a second: on a connection of our own the answer comes straight back to this thread,
    // where Qt's shared connection wakes its reader thread and then the main thread for every reply.
    if (const std::shared_ptr<NyroXcbPointerRelay> relay = pointerRelay()) {
        // While the equaliser runs, its last frame brought the answer along (at most a frame old).
        xcb_query_pointer_reply_t *reply = relay->take(std::chrono::milliseconds(50));
        if (!reply)
            reply = xcb_query_pointer_reply(relay->connection(), xcb_query_pointer(relay->connection(), relay->root()), nullptr);
        if (reply) {
            // XWayland learns where the pointer is only while it is over one of its windows; elsewhere it
            // keeps the last position (often inside the panel) and reports the pointer over the root with
            // no child window. On a plain X server the position is always true.
            const bool offX = m_xwayland && reply->child == XCB_NONE;
            m_pointerOffX = offX;
            const QPoint native(reply->root_x, reply->root_y);
            free(reply);
            return offX ? nowhere() : fromNative(native);
        }
    }
    return QPointF(QCursor::pos());
}

// X11 speaks in device pixels; Qt scales each screen about its own top-left corner, which it keeps. A
// desktop scaled by its DPI (GNOME on a dense screen, or mutter's XWayland reporting 173 dpi) must not put
// the pointer somewhere else than Qt puts the panel.
QPointF NyroQtScreens::fromNative(QPoint native)
{
    const QList<QScreen *> all = QGuiApplication::screens();
    for (const QScreen *screen : all) {
        const qreal ratio = screen->devicePixelRatio();
        const QPoint origin = screen->geometry().topLeft();
        if (QRect(origin, screen->geometry().size() * ratio).contains(native))
            return QPointF(origin) + QPointF(native - origin) / ratio;
    }
    return QPointF(native) / qGuiApp->devicePixelRatio();
}

bool NyroQtScreens::watchPointer(const QList<QRectF> &areas, std::function<void()> reached)
{
    stopWatchingPointer();
    if (!reached)
        return false;
    const quint64 watch = m_watch;
    // A Wayland client hears of the pointer only over its own windows, and then from the compositor.
    if (QGuiApplication::platformName() == u"wayland") {
        m_reached = std::move(reached);
        return true;
    }
    const std::shared_ptr<NyroXcbPointerRelay> relay = pointerRelay();
    if (!relay)
        return false;
    QList<QRect> native;
    native.reserve(areas.size());
    for (const QRectF &area : areas)
        native.append(toNative(area));
    m_reached = std::move(reached);
    // While the equaliser's frames ask where the pointer is anyway, they look at the answers.
    // Reported from the frames' thread: the report travels to this thread, where a watch ended meanwhile
    // (or the screens gone) drops it.
    QPointer<NyroQtScreens> self(this);
    m_watchedByFrames = relay->watch(native, [self, watch] {
        QMetaObject::invokeMethod(qApp, [self, watch] {
            if (self)
                self->pointerReached(watch);
        }, Qt::QueuedConnection);
    });
    if (m_watchedByFrames)
        return true;
    // Else the X server says when the pointer enters our windows (the panel) or windows laid over the
    // areas. XWayland knows the pointer only over its own windows and keeps its last place once it leaves
    // them (often inside the notch zone): windows laid there would find it inside at once, again and
    // again. There the watch waits while the pointer is over none of them, for it to come onto one: the
    // panel, or another program's, over which the check asks again as it always did.
    if (m_xwayland && !m_pointerOffX) {
        m_reached = nullptr;
        return false;
    }
    QList<quint32> own;
    for (const QWindow *window : QGuiApplication::topLevelWindows())
        if (window->isVisible() && window->handle())
            own.append(quint32(window->winId()));
    if (m_xwayland)
        native.clear();
    if (!m_enterWatch)
        m_enterWatch = NyroXcbEnterWatch::connect();
    if (!m_enterWatch || !m_enterWatch->watch(native, own, [this, watch] { pointerReached(watch); }, m_xwayland)) {
        m_reached = nullptr;
        return false;
    }
    return true;
}

bool NyroQtScreens::watchPointerLeaving(const QRectF &area, std::function<void()> left)
{
    stopWatchingPointer();
    if (QGuiApplication::platformName() != u"wayland" || !left)
        return false;
    m_leaving = area;
    m_reached = std::move(left);
    return true;
}

void NyroQtScreens::stopWatchingPointer()
{
    ++m_watch;
    m_reached = nullptr;
    m_leaving.reset();
    m_watchedByFrames = false;
    if (m_pointerRelay)
        m_pointerRelay->unwatch();
    if (m_enterWatch)
        m_enterWatch->unwatch();
}

void NyroQtScreens::pointerReached(quint64 watch)
{
    if (watch != m_watch || !m_reached)
        return;
    ++m_watch;
    m_leaving.reset();
    std::exchange(m_reached, nullptr)();
}

QRect NyroQtScreens::toNative(const QRectF &area)
{
    const QList<QScreen *> all = QGuiApplication::screens();
    for (const QScreen *screen : all) {
        if (!screen->geometry().contains(area.center().toPoint()))
            continue;
        const qreal ratio = screen->devicePixelRatio();
        const QPointF origin = screen->geometry().topLeft();
        return QRectF(origin + (area.topLeft() - origin) * ratio, area.size() * ratio).toAlignedRect();
    }
    const qreal ratio = qGuiApp->devicePixelRatio();
    return QRectF(area.topLeft() * ratio, area.size() * ratio).toAlignedRect();
}

std::shared_ptr<NyroXcbPointerRelay> NyroQtScreens::pointerRelay() const
{
    if (m_pointerConnectionTried)
        return m_pointerRelay;
    m_pointerConnectionTried = true;
    if (QGuiApplication::platformName() != u"xcb")
        return nullptr;
    m_pointerRelay = NyroXcbPointerRelay::connect();
    m_xwayland = isXWayland();
    if (m_pointerRelay)
        m_pointerRelay->setXWayland(m_xwayland);
    return m_pointerRelay;
}
