#include "platform/linux/NyroQtScreens.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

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

QPointF NyroQtScreens::pointer() const
{
    return QPointF(QCursor::pos());
}
