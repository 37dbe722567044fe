#include "ui/NyroOutlinedSurface.h"

#include <QPainter>
#include <QPainterPath>

NyroOutlinedSurface::NyroOutlinedSurface(double radius, bool selected, QColor outline, double outlineWidth,
                                         QWidget *parent)
    : NyroLiquidSurface(radius, selected, parent), m_outline(outline), m_outlineWidth(outlineWidth)
{
}

void NyroOutlinedSurface::paintEvent(QPaintEvent *event)
{
    NyroLiquidSurface::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inside the edge: the stroke's centre line runs half a line width within the shape.
    const double inset = m_outlineWidth / 2.0;
    p.setPen(QPen(m_outline, m_outlineWidth));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius() - inset));
}
