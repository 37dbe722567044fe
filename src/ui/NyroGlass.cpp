#include "ui/NyroGlass.h"

#include "ui/NyroPalette.h"

#include <QLinearGradient>
#include <QPainter>

namespace {
bool blurredBehind = false;
} // namespace

void NyroGlass::setBehindIsBlurred(bool blurred) { blurredBehind = blurred; }
bool NyroGlass::behindIsBlurred() { return blurredBehind; }

double NyroGlass::materialOpacity(Material material, bool blurred)
{
    // Over a blur the material may stay thin: what shows through is soft. Over sharp pixels, with the
    // panel's tint above it, about 1 % of what is behind may show, which no eye reads.
    switch (material) {
    case Material::windowBackground:
        return blurred ? 0.7 : 0.95;
    case Material::hudWindow:
        return blurred ? 0.6 : 0.95;
    }
    return 0.95;
}

void NyroGlass::paint(QPainter &painter, const QPainterPath &shape, bool light) const
{
    const float opacity = float(materialOpacity(material, blurredBehind));
    QColor tint;
    switch (material) {
    case Material::windowBackground:
        tint = light ? QColor::fromRgbF(0.96f, 0.95f, 0.93f, opacity) : QColor::fromRgbF(0.12f, 0.12f, 0.13f, opacity);
        break;
    case Material::hudWindow:
        tint = light ? QColor::fromRgbF(0.97f, 0.96f, 0.94f, opacity) : QColor::fromRgbF(0.1f, 0.1f, 0.11f, opacity);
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
