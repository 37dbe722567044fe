/*
 * Paints the panel's glass as layered fills inside one outline and keeps the result as a picture
 * between repaints. The cache compares that picture with the widget's present state, renders a new
 * one on a mismatch, and otherwise just copies it to the screen.
 */
#include "ui/NyroLiquidBackdrop.h"

#include "ui/NyroGlass.h"
#include "ui/NyroPalette.h"
#include "ui/NyroSurfaceMorph.h"

#include <QWidget>

#include <QLinearGradient>
#include <QPainter>

void NyroLiquidBackdrop::paint(QPainter &painter, const QRectF &rect) const
{
    using namespace NyroPalette;
    const QPainterPath path = shape.path(rect);
    // The save and restore pair keeps the clip and the render hint from reaching whatever the
    // caller draws next.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(path);

    // Bottom layer: material, then the flat tint.
    NyroGlass{material}.paint(painter, path, isLight);
    painter.fillPath(path, isLight ? alpha(QColor::fromRgbF(0.92f, 0.91f, 0.89f), 0.84) : alpha(base(), 0.82));

    // Top layer: sheen from the top-leading to the bottom-trailing corner.
    const bool rtl = painter.layoutDirection() == Qt::RightToLeft;
    // In a right-to-left layout the gradient runs from top right to bottom left, so the bright
    // corner stays on the leading side.
    QLinearGradient sheen(rtl ? rect.topRight() : rect.topLeft(), rtl ? rect.bottomLeft() : rect.bottomRight());
    sheen.setColorAt(0.0, alpha(Qt::white, isLight ? 0.16 : 0.075));
    sheen.setColorAt(0.5, alpha(paleGold(), isLight ? 0.045 : 0.025));
    sheen.setColorAt(1.0, alpha(Qt::black, isLight ? 0.015 : 0.085));
    painter.fillPath(path, sheen);
    painter.restore();
}

QPixmap NyroLiquidBackdrop::render(const QSize &size, double devicePixelRatio, Qt::LayoutDirection direction) const
{
    // Sized in device pixels: 400 × 200 at a ratio of 1.5 gives 600 × 300. Setting the ratio
    // before painting lets paint work in logical coordinates.
    QPixmap pm(size * devicePixelRatio);
    pm.setDevicePixelRatio(devicePixelRatio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // A pixmap has no layout direction of its own to give the painter, and paint picks the sheen's
    // corners from it.
    p.setLayoutDirection(direction);
    paint(p, QRectF(QPointF(0, 0), QSizeF(size)));
    return pm;
}

void NyroBackdropCache::paint(QPainter &painter, const QWidget *widget, double cornerRadius)
{
    // A picture of the content for a morph: the morph draws the glass itself, in its own outline.
    if (NyroSurfaceMorph::drawingContentOnly())
        return;
    const bool light = NyroPalette::isLight(widget);
    if (!m_keptWhileHidden && !widget->isVisible()) {
        // Dropping the picture frees its memory and makes the first visible paint render a new
        // one.
        m_pixmap = QPixmap();
        NyroLiquidBackdrop{NyroTopAttachedShape{cornerRadius}, light}.paint(painter, QRectF(widget->rect()));
        return;
    }
    const double dpr = widget->devicePixelRatioF();
    // Size and ratio are read from the pixmap itself; the three members hold what it cannot tell.
    // A changed corner radius alone does not renew the picture, so one cache serves one radius.
    if (m_pixmap.isNull() || m_pixmap.deviceIndependentSize() != QSizeF(widget->size()) ||
        m_pixmap.devicePixelRatio() != dpr || m_light != light || m_direction != widget->layoutDirection()
        || m_blurred != NyroGlass::behindIsBlurred()) {
        m_light = light;
        m_blurred = NyroGlass::behindIsBlurred();
        m_direction = widget->layoutDirection();
        m_pixmap = NyroLiquidBackdrop{NyroTopAttachedShape{cornerRadius}, light}.render(widget->size(), dpr, m_direction);
    }
    painter.drawPixmap(0, 0, m_pixmap);
}
