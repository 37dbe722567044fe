/*
 * Draws a checkable button as a track with a knob and an optional label beside it. The checked
 * state and the click handling stay in QAbstractButton; painting only reads them. The size hint
 * and the painting divide the width alike into label, gap and track, so a change to one must be
 * made in the other.
 */
#include "ui/NyroSwitch.h"

#include "core/NyroLanguage.h"
#include "ui/NyroFonts.h"
#include "ui/NyroPalette.h"

#include <QEvent>
#include <QPainter>
#include <QtMath>

NyroSwitch::NyroSwitch(const QString &labelKey, NyroPalette::Tone tint, QWidget *parent, Track track)
    : QAbstractButton(parent), m_labelKey(labelKey), m_tint(tint), m_track(track)
{
    setCheckable(true);
    setFont(NyroFonts::system(labelSize));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    // Layouts neither stretch nor squeeze the switch, so the label gets the width measured for it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString NyroSwitch::shownLabel() const { return m_labelKey.isEmpty() ? QString() : NyroLanguage::text(m_labelKey); }

QSize NyroSwitch::sizeHint() const
{
    // Without a label the gap is dropped too, and the track is the whole widget.
    if (m_labelKey.isEmpty())
        return {m_track.width, m_track.height};
    const QFontMetricsF fm(font());
    // A label 40.3 wide beside the small track gives 41 + 6 + 26 = 73.
    return QSize(qCeil(fm.horizontalAdvance(shownLabel())) + labelSpacing + m_track.width,
                 qMax(m_track.height, qCeil(fm.height())));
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
    const double w = m_track.width, h = m_track.height;

    // The track stays centred when the label is taller: 15 high in a height of 20 starts at 2.5.
    const QRectF track(rtl ? 0 : all.width() - w, (all.height() - h) / 2.0, w, h);
    if (!m_labelKey.isEmpty()) {
        // The label takes what the track and gap leave: 73 - 26 - 6 = 41 wide for the small track.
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
    p.setBrush(on ? NyroPalette::colour(m_tint, light, 0.9 * opacity)
                  : NyroPalette::colour(NyroPalette::Tone::contrast, light, 0.16 * opacity));
    p.drawRoundedRect(track, h / 2.0, h / 2.0);

    // The small track, 15 high, gets a knob of 11, which on the right starts 26 - 2 - 11 = 13 from
    // the track's left edge.
    const double knob = h - 2 * knobInset;
    // Right-to-left layouts swap the ends: on sits at the right or off at the left only when the
    // layout runs left to right.
    const bool knobAtRight = on != rtl;
    const QRectF knobBox(knobAtRight ? track.right() - knobInset - knob : track.left() + knobInset,
                         track.top() + knobInset, knob, knob);
    p.setBrush(on ? NyroPalette::colour(NyroPalette::Tone::panel, light, opacity)
                  : NyroPalette::colour(NyroPalette::Tone::ivory, light, 0.85 * opacity));
    p.drawEllipse(knobBox);

    // Clicks and Tab give no focus under the NoFocus policy, so the ring shows only when code sets
    // focus or changes the policy.
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(NyroPalette::alpha(NyroPalette::paleGold(), 0.7), 1));
        p.drawRoundedRect(track.adjusted(0.5, 0.5, -0.5, -0.5), h / 2.0, h / 2.0);
    }
}

void NyroSwitch::changeEvent(QEvent *event)
{
    // The label's width changes with the language, so the layout must measure again before the
    // repaint fits.
    if (event->type() == QEvent::LanguageChange) {
        updateGeometry();
        update();
    }
    QAbstractButton::changeEvent(event);
}
