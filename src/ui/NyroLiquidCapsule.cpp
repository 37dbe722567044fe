/*
 * Paints a glass capsule, either as a widget that keeps its own selected state or through the
 * static paint(), which other widgets can call with their own rectangle and state. The widget's
 * paint event goes through that same function, so both look alike.
 */
#include "ui/NyroLiquidCapsule.h"

#include "ui/NyroGlass.h"
#include "ui/NyroPalette.h"

#include <QPainter>
#include <QPainterPath>

NyroLiquidCapsule::NyroLiquidCapsule(bool selected, QWidget *parent) : QWidget(parent), m_selected(selected) {}

void NyroLiquidCapsule::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

QColor NyroLiquidCapsule::borderColour(bool selected)
{
    return selected ? NyroPalette::alpha(NyroPalette::gold(), 0.5) : NyroPalette::alpha(Qt::white, 0.09);
}

void NyroLiquidCapsule::paint(QPainter &painter, const QRectF &rect, bool selected, bool light)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Half the shorter side makes the ends full semicircles: 120 × 30 gives a radius of 15.
    const double r = qMin(rect.width(), rect.height()) / 2.0;
    QPainterPath fill;
    fill.addRoundedRect(rect, r, r);
    painter.fillPath(fill, NyroGlass::ultraThin(light, rect));
    const double inset = borderWidth / 2.0;
    const QRectF inner = rect.adjusted(inset, inset, -inset, -inset);
    painter.setPen(QPen(borderColour(selected), borderWidth));
    painter.setBrush(Qt::NoBrush);
    // The stroke is centred on its path, so the path moves in by 0.4 and the radius shrinks
    // equally, keeping both curves concentric.
    painter.drawRoundedRect(inner, r - inset, r - inset);
    painter.restore();
}

void NyroLiquidCapsule::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p, rect(), m_selected, NyroPalette::isLight(this));
}
