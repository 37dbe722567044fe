/*
 * Paints a rounded glass card with a hairline border, as a container widget or through the static
 * paint() for widgets that draw themselves. Fill and border both get their outline from shape(),
 * which keeps the corners valid at small sizes. The setters schedule a repaint only when the value
 * really changes.
 */
#include "ui/NyroLiquidSurface.h"

#include "ui/NyroGlass.h"
#include "ui/NyroPalette.h"

#include <QPainter>
#include <QPainterPath>

NyroLiquidSurface::NyroLiquidSurface(QWidget *parent) : NyroLiquidSurface(defaultRadius, false, parent) {}

NyroLiquidSurface::NyroLiquidSurface(double radius, bool selected, QWidget *parent)
    : QWidget(parent), m_radius(radius), m_selected(selected)
{
}

void NyroLiquidSurface::setRadius(double radius)
{
    if (m_radius == radius)
        return;
    m_radius = radius;
    update();
}

void NyroLiquidSurface::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

QPainterPath NyroLiquidSurface::shape(const QRectF &rect, double radius)
{
    QPainterPath path;
    // Limited to half the shorter side so opposite corners cannot overlap: radius 16 on a 100 × 20
    // rectangle becomes 10.
    const double r = qMin(radius, qMin(rect.width(), rect.height()) / 2.0);
    path.addRoundedRect(rect, r, r);
    return path;
}

QColor NyroLiquidSurface::borderColour(bool selected)
{
    return selected ? NyroPalette::alpha(NyroPalette::paleGold(), 0.45) : NyroPalette::alpha(Qt::white, 0.12);
}

void NyroLiquidSurface::paint(QPainter &painter, const QRectF &rect, double radius, bool selected, bool light)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape(rect, radius), NyroGlass::ultraThin(light, rect));
    // Inside border: the stroke's centre line runs half a line width within the edge.
    const double inset = borderWidth / 2.0;
    painter.setPen(QPen(borderColour(selected), borderWidth));
    painter.setBrush(Qt::NoBrush);
    // The radius shrinks by the same 0.35 as the rectangle, 16 to 15.65, so the border stays
    // concentric with the fill's edge.
    painter.drawPath(shape(rect.adjusted(inset, inset, -inset, -inset), radius - inset));
    painter.restore();
}

void NyroLiquidSurface::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p, rect(), m_radius, m_selected, NyroPalette::isLight(this));
}
