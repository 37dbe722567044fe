/*
 * Renders the SVG resource at single and double scale and returns both as one mask icon; if the
 * resource does not load, the icon holds no pixmaps.
 */
#include "ui/NyroStatusIcon.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

namespace {
constexpr int iconSide = 18;

QPixmap render(QSvgRenderer &renderer, int scale)
{
    QPixmap pixmap(iconSide * scale, iconSide * scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, pixmap.width(), pixmap.height()));
    painter.end();
    // Set after painting, so the drawing fills raw pixels: at scale 2 the 36 pixel image then
    // counts as 18 wide.
    pixmap.setDevicePixelRatio(scale);
    return pixmap;
}
} // namespace

QIcon NyroStatusIcon::icon()
{
    QSvgRenderer renderer(QStringLiteral(":/resources/NyroStatusIcon.svg"));
    QIcon icon;
    if (renderer.isValid()) {
        icon.addPixmap(render(renderer, 1));
        icon.addPixmap(render(renderer, 2));
    }
    icon.setIsMask(true);
    return icon;
}
