/*
 * Stands in for glass with plain translucent colour: paint() fills a shape with one flat tint
 * chosen by material and theme, while ultraThin() returns a white gradient brush for the caller to
 * fill with.
 */
#include "ui/NyroGlass.h"

#include "ui/NyroPalette.h"

#include <QLinearGradient>
#include <QPainter>

void NyroGlass::paint(QPainter &painter, const QPainterPath &shape, bool light) const
{
    QColor tint;
    switch (material) {
    case Material::windowBackground:
        tint = light ? QColor::fromRgbF(0.96f, 0.95f, 0.93f, 0.7f) : QColor::fromRgbF(0.12f, 0.12f, 0.13f, 0.7f);
        break;
    case Material::hudWindow:
        tint = light ? QColor::fromRgbF(0.97f, 0.96f, 0.94f, 0.6f) : QColor::fromRgbF(0.1f, 0.1f, 0.11f, 0.6f);
        break;
    }
    painter.fillPath(shape, tint);
}

// The gradient is fixed to rect, so pass the bounds of the shape in the painter's own coordinates.
QBrush NyroGlass::ultraThin(bool light, const QRectF &rect)
{
    // A little more light at the top edge, as glass catches it.
    QLinearGradient g(rect.topLeft(), rect.bottomLeft());
    if (light) {
        g.setColorAt(0, NyroPalette::alpha(Qt::white, 0.62));
        g.setColorAt(1, NyroPalette::alpha(Qt::white, 0.46));
    } else {
        g.setColorAt(0, NyroPalette::alpha(Qt::white, 0.075));
        g.setColorAt(1, NyroPalette::alpha(Qt::white, 0.045));
    }
    return g;
}
