#include "ui/NyroPanelOutline.h"

#include "ui/NyroSurfaceMorph.h"
#include "ui/NyroTopAttachedShape.h"

#include <QPainter>

NyroPanelOutline::NyroPanelOutline(double cornerRadius, double lineWidth, BrushFor brush, QWidget *parent)
    : QWidget(parent), m_radius(cornerRadius), m_lineWidth(lineWidth), m_brush(std::move(brush))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void NyroPanelOutline::paintEvent(QPaintEvent *)
{
    if (NyroSurfaceMorph::drawingContentOnly())
        return;
    // Centred on the outline: along the window's edges the outer half falls outside the window,
    // around the bottom corners the whole line shows.
    const QRectF r(rect());
    const QPainterPath path = NyroTopAttachedShape{m_radius}.path(r);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_brush(r), m_lineWidth));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}
