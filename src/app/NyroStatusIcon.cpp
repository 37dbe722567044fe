/*
 * Renders the SVG artwork at single and double density into one mask icon, and falls back to a
 * symbol glyph when the SVG does not load.
 */
#include "app/NyroStatusIcon.h"

#include "ui/NyroSymbols.h"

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
    // Set after painting, so the drawing above works in plain pixels. At scale 2 the pixmap is 36
    // pixels wide and from here on counts as 18 points.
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
    } else if (NyroSymbols::glyph(QStringLiteral("circle.hexagongrid"))) {
        for (int scale : {1, 2})
            icon.addPixmap(NyroSymbols::pixmap(QStringLiteral("circle.hexagongrid"), iconSide, Qt::black, scale));
    }
    // With neither source available, the icon is returned without pixmaps.
    icon.setIsMask(true);
    return icon;
}
