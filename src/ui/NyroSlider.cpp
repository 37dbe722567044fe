/*
 * Paints a horizontal slider by hand and maps the pointer to values itself. knobCentre turns the
 * value into an x position for painting, and valueAt turns an x position back into a value for the
 * mouse handlers. Both use the same travel, the width less one knob, and the same mirroring;
 * changing one alone would part the knob from the pointer. A left press marks the slider as down,
 * moves are followed while it is down, and the release ends the drag.
 */
#include "ui/NyroSlider.h"

#include "ui/NyroPalette.h"

#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

NyroSlider::NyroSlider(QWidget *parent) : QSlider(Qt::Horizontal, parent)
{
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(qCeil(knobSize) + 4);
}

QSize NyroSlider::sizeHint() const { return QSize(120, qCeil(knobSize) + 4); }
QSize NyroSlider::minimumSizeHint() const { return QSize(qCeil(knobSize) * 2, qCeil(knobSize) + 4); }

double NyroSlider::knobCentre() const
{
    const double span = width() - knobSize;
    // An empty range would divide by zero, so its knob rests at the start. With a range of 0 to
    // 100, value 25 and width 114, the centre is 7 + 100 * 0.25 = 32, or 82 from right to left.
    const double share = maximum() > minimum() ? double(value() - minimum()) / (maximum() - minimum()) : 0;
    const double along = knobSize / 2 + span * share;
    return layoutDirection() == Qt::RightToLeft ? width() - along : along;
}

int NyroSlider::valueAt(double x) const
{
    // The floor of 1 keeps the division valid when the widget is no wider than its knob.
    const double span = qMax(1.0, width() - knobSize);
    double share = (x - knobSize / 2) / span;
    if (layoutDirection() == Qt::RightToLeft)
        share = 1 - share;
    // Positions beyond the travel clamp to the end values. At width 114 and range 0 to 100, x = 32
    // gives 25 again.
    return minimum() + qRound(qBound(0.0, share, 1.0) * (maximum() - minimum()));
}

//  ━━━━━━━━━━●──────────   track 4 high; gold up to the knob; knob 14 round, ivory with a hairline
void NyroSlider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool light = NyroPalette::isLight(this);
    const double mid = height() / 2.0;
    const QRectF track(knobSize / 2, mid - trackHeight / 2, width() - knobSize, trackHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(NyroPalette::alpha(NyroPalette::contrast(light), 0.18));
    p.drawRoundedRect(track, trackHeight / 2, trackHeight / 2);

    const double knob = knobCentre();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF filled = rtl ? QRectF(knob, track.top(), track.right() - knob, trackHeight)
                              : QRectF(track.left(), track.top(), knob - track.left(), trackHeight);
    p.setBrush(NyroPalette::accentInk(NyroPalette::gold(), light));
    if (isEnabled())
        p.drawRoundedRect(filled, trackHeight / 2, trackHeight / 2);

    const QRectF knobRect(knob - knobSize / 2, mid - knobSize / 2, knobSize, knobSize);
    p.setBrush(light ? QColor(Qt::white) : NyroPalette::ivory(false));
    p.setPen(QPen(NyroPalette::alpha(NyroPalette::contrast(light), hasFocus() ? 0.5 : 0.22), hasFocus() ? 1.5 : 0.7));
    p.drawEllipse(knobRect.adjusted(0.5, 0.5, -0.5, -0.5));
}

void NyroSlider::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QSlider::mousePressEvent(event);
    // A press anywhere on the track takes the knob there, as a person expects of a slider on the glass.
    setSliderDown(true);
    // The slider must already be down here, because setSliderPosition emits sliderMoved only in
    // that state.
    setSliderPosition(valueAt(event->position().x()));
    event->accept();
}

void NyroSlider::mouseMoveEvent(QMouseEvent *event)
{
    if (!isSliderDown())
        return QSlider::mouseMoveEvent(event);
    setSliderPosition(valueAt(event->position().x()));
    event->accept();
}

void NyroSlider::mouseReleaseEvent(QMouseEvent *event)
{
    if (!isSliderDown())
        return QSlider::mouseReleaseEvent(event);
    // The last position goes in before the slider is let up: with tracking off,
    // setSliderDown(false) is what commits it to the value.
    setSliderPosition(valueAt(event->position().x()));
    setSliderDown(false);
    event->accept();
}
