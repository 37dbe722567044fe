#include "ui/NyroLiquidBackdrop.h"

#include "ui/NyroPalette.h"

#include <QLinearGradient>
#include <QPainter>

void NyroLiquidBackdrop::paint(QPainter &painter, const QRectF &rect) const
{
    using namespace NyroPalette;
    const QPainterPath path = shape.path(rect);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(path);

    // Bottom layer: material, then the flat tint.
    NyroGlass{material}.paint(painter, path, isLight);
    painter.fillPath(path, isLight ? alpha(QColor::fromRgbF(0.92f, 0.91f, 0.89f), 0.84) : alpha(base(), 0.82));

    // Top layer: sheen from the top-leading to the bottom-trailing corner.
    const bool rtl = painter.layoutDirection() == Qt::RightToLeft;
    QLinearGradient sheen(rtl ? rect.topRight() : rect.topLeft(), rtl ? rect.bottomLeft() : rect.bottomRight());
    sheen.setColorAt(0.0, alpha(Qt::white, isLight ? 0.16 : 0.075));
    sheen.setColorAt(0.5, alpha(paleGold(), isLight ? 0.045 : 0.025));
    sheen.setColorAt(1.0, alpha(Qt::black, isLight ? 0.015 : 0.085));
    painter.fillPath(path, sheen);
    painter.restore();
}
