#include "platform/linux/NyroQtScreens.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <xcb/xcb.h>

NyroQtScreens::NyroQtScreens(QObject *parent) : NyroScreens(parent)
{
    m_coalesce.setSingleShot(true);
    m_coalesce.setInterval(0);
    connect(&m_coalesce, &QTimer::timeout, this, &NyroScreens::changed);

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
}

void NyroQtScreens::watch(QScreen *screen)
{
    connect(screen, &QScreen::geometryChanged, &m_coalesce, qOverload<>(&QTimer::start));
}

NyroScreenInfo NyroQtScreens::info(const QScreen *screen)
{
    NyroScreenInfo info;
    info.name = screen->name();
    // The whole screen, not its available part: the panel sits above the desktop's own panels.
    info.frame = QRectF(screen->geometry());
    return info;
}

std::optional<NyroScreenInfo> NyroQtScreens::mainScreen() const
{
    if (const QScreen *primary = QGuiApplication::primaryScreen())
        return info(primary);
    return std::nullopt;
}

QList<NyroScreenInfo> NyroQtScreens::screens() const
{
    QList<NyroScreenInfo> result;
    for (const QScreen *screen : QGuiApplication::screens())
        result.append(info(screen));
    return result;
}

NyroQtScreens::~NyroQtScreens()
{
    if (m_pointerConnection)
        xcb_disconnect(m_pointerConnection);
}

QPointF NyroQtScreens::pointer() const
{
    // Fifteen checks a second: on a connection of our own the answer comes straight back to this thread,
    // where Qt's shared connection wakes its reader thread and then the main thread for every reply.
    if (xcb_connection_t *connection = pointerConnection()) {
        xcb_query_pointer_reply_t *reply =
            xcb_query_pointer_reply(connection, xcb_query_pointer(connection, m_pointerRoot), nullptr);
        if (reply) {
            const QPointF p(reply->root_x, reply->root_y);
            free(reply);
            return p;
        }
    }
    return QPointF(QCursor::pos());
}

xcb_connection_t *NyroQtScreens::pointerConnection() const
{
    if (m_pointerConnectionTried)
        return m_pointerConnection;
    m_pointerConnectionTried = true;
    // Only where X11 coordinates are Qt's own: on the xcb platform without scaling.
    if (QGuiApplication::platformName() != u"xcb" || qGuiApp->devicePixelRatio() != 1.0)
        return nullptr;
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem) {
        xcb_disconnect(connection);
        return nullptr;
    }
    m_pointerRoot = it.data->root;
    m_pointerConnection = connection;
    return m_pointerConnection;
}
