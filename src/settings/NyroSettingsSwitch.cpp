/*
 * Draws a checkable button as a track with a round knob, leaving the on and off state, clicks and
 * keys to QAbstractButton; painting reads the checked, enabled and focus state afresh.
 */
#include "settings/NyroSettingsSwitch.h"

#include "ui/NyroPalette.h"

#include <QPainter>

NyroSettingsSwitch::NyroSettingsSwitch(QWidget *parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize NyroSettingsSwitch::sizeHint() const { return {trackWidth, trackHeight}; }

void NyroSettingsSwitch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool light = NyroPalette::isLight(this);
    // Centred, so a widget larger than its size hint still shows the track at its fixed size.
    const QRectF track = QRectF(0, 0, trackWidth, trackHeight).translated(
        (width() - trackWidth) / 2.0, (height() - trackHeight) / 2.0);
    const double opacity = isEnabled() ? 1.0 : 0.45;

    const QColor fill = isChecked() ? NyroPalette::alpha(NyroPalette::gold(), 0.9 * opacity)
                                    : NyroPalette::colour(NyroPalette::Tone::contrast, light, 0.16 * opacity);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);

    const double knob = track.height() - 2 * knobInset;
    // Checked and right-to-left cancel out: on in a right-to-left layout puts the knob at the
    // left.
    const bool trailing = isChecked() != (layoutDirection() == Qt::RightToLeft);
    // The knob is 17 - 4 = 13 wide, so within the track x is 15 when trailing and 2 otherwise.
    const double x = trailing ? track.right() - knobInset - knob : track.left() + knobInset;
    p.setBrush(NyroPalette::alpha(Qt::white, opacity));
    p.drawEllipse(QRectF(x, track.top() + knobInset, knob, knob));
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(NyroPalette::alpha(NyroPalette::paleGold(), 0.7), 1));
        p.drawRoundedRect(track.adjusted(0.5, 0.5, -0.5, -0.5), track.height() / 2, track.height() / 2);
    }
}
