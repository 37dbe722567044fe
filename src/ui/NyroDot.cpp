/*
 * Paints one antialiased circle centred in a fixed-size widget, with the colour looked up from the
 * tone at each paint.
 */
#include "ui/NyroDot.h"

#include <QPainter>
#include <QtMath>

NyroDot::NyroDot(double diameter, NyroPalette::Tone tone, QWidget *parent)
    : QWidget(parent), m_diameter(diameter), m_tone(tone)
{
    // Rounded up to whole pixels while the circle keeps its exact diameter: 5.5 gives a 6 by 6
    // widget.
    setFixedSize(qCeil(diameter), qCeil(diameter));
}

void NyroDot::setTone(NyroPalette::Tone tone)
{
    if (m_tone == tone)
        return;
    m_tone = tone;
    update();
}

QColor NyroDot::currentColour() const { return NyroPalette::colour(m_tone, NyroPalette::isLight(this)); }

void NyroDot::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(currentColour());
    const QRectF box = QRectF(rect());
    p.drawEllipse(QRectF(box.center().x() - m_diameter / 2, box.center().y() - m_diameter / 2, m_diameter, m_diameter));
}
