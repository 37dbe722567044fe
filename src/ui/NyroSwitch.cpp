/*
 * Paints an on/off switch by hand and leaves clicking and the checked state to QAbstractButton.
 * Size, label and colours are worked out afresh from the button's present state on each call;
 * hover is the one piece of state kept up to date here. Painting places the track and the label
 * with the same widths that sizeHint adds up, so the two must change together.
 */
#include "ui/NyroSwitch.h"

#include "core/NyroLanguage.h"
#include "ui/NyroFonts.h"
#include "ui/NyroPalette.h"

#include <QEvent>
#include <QPainter>
#include <QtMath>

NyroSwitch::NyroSwitch(const QString &labelKey, QWidget *parent) : QAbstractButton(parent), m_labelKey(labelKey)
{
    setCheckable(true);
    setFont(NyroFonts::system(labelSize));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString NyroSwitch::shownLabel() const { return m_labelKey.isEmpty() ? QString() : NyroLanguage::text(m_labelKey); }

QSize NyroSwitch::sizeHint() const
{
    if (m_labelKey.isEmpty())
        return {trackWidth, trackHeight};
    const QFontMetricsF fm(font());
    // A label 40.3 wide gives 41 + 6 + 30 = 77; rounding up keeps the label from being a fraction
    // short of room.
    return QSize(qCeil(fm.horizontalAdvance(shownLabel())) + labelSpacing + trackWidth,
                 qMax(trackHeight, qCeil(fm.height())));
}

QColor NyroSwitch::trackColour() const
{
    const bool light = NyroPalette::isLight(this);
    // Multiplied into the state's own strength, so a disabled gold track at rest has 0.9 * 0.45 =
    // 0.405.
    const double opacity = isEnabled() ? 1.0 : disabledOpacity;
    const bool lit = m_hovered || isDown();
    if (isChecked())
        return NyroPalette::alpha(NyroPalette::gold(), (lit ? 1.0 : 0.9) * opacity);
    // Off: a fill that reads as an empty groove on both glasses, a little deeper under the pointer.
    return NyroPalette::colour(NyroPalette::Tone::contrast, light, (lit ? 0.24 : 0.17) * opacity);
}

QColor NyroSwitch::knobColour() const
{
    // Light in both appearances and in both states: a dark knob on a light panel reads as "on".
    const double opacity = isEnabled() ? 1.0 : disabledOpacity;
    return QColor::fromRgbF(1.0, 0.99, 0.975, isDown() ? 0.9 * opacity : opacity);
}

// [Label ][(==o)]   the track on the trailing side, the knob at the end when on
void NyroSwitch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool light = NyroPalette::isLight(this);
    const QRect all = rect();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double opacity = isEnabled() ? 1.0 : disabledOpacity;
    const double w = trackWidth, h = trackHeight;

    const QRectF track(rtl ? 0 : all.width() - w, (all.height() - h) / 2.0, w, h);
    if (!m_labelKey.isEmpty()) {
        QRectF labelBox = all;
        if (rtl)
            labelBox.setLeft(w + labelSpacing);
        else
            labelBox.setRight(all.width() - w - labelSpacing);
        p.setFont(font());
        p.setPen(NyroPalette::colour(NyroPalette::Tone::ivory, light, opacity));
        p.drawText(labelBox, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), shownLabel());
    }

    const bool on = isChecked();
    p.setPen(Qt::NoPen);
    p.setBrush(trackColour());
    p.drawRoundedRect(track, h / 2.0, h / 2.0);

    // 17 - 2 * 2 = 13, so in the 30 wide track the knob starts 2 from the left edge at one end and
    // 15 at the other.
    const double knob = h - 2 * knobInset;
    // Right to left swaps the ends: on and rtl both true puts the knob at the left.
    const bool knobAtRight = on != rtl;
    const QRectF knobBox(knobAtRight ? track.right() - knobInset - knob : track.left() + knobInset,
                         track.top() + knobInset, knob, knob);
    // A soft edge under the knob keeps it apart from a light groove.
    p.setBrush(QColor::fromRgbF(0, 0, 0, (light ? 0.16 : 0.3) * opacity));
    // Half a pixel wider on each side and one lower than the knob, and drawn first, so an opaque
    // knob leaves just a thin rim showing.
    p.drawEllipse(knobBox.adjusted(-0.5, 0, 0.5, 1.0));
    p.setBrush(knobColour());
    p.drawEllipse(knobBox);

    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(NyroPalette::alpha(NyroPalette::paleGold(), 0.7), 1));
        // Moved in by half the pen's width, so the one pixel line stays inside the track.
        p.drawRoundedRect(track.adjusted(0.5, 0.5, -0.5, -0.5), h / 2.0, h / 2.0);
    }
}

void NyroSwitch::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        // The new translation may have another width, so the layout has to ask for sizeHint again;
        // a repaint alone would keep the old room.
        updateGeometry();
        update();
    }
    QAbstractButton::changeEvent(event);
}

void NyroSwitch::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void NyroSwitch::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}
