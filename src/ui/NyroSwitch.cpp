#include "ui/NyroSwitch.h"

#include "core/NyroLanguage.h"
#include "ui/NyroFonts.h"
#include "ui/NyroPalette.h"

#include <QEvent>
#include <QPainter>
#include <QtMath>

NyroSwitch::NyroSwitch(const QString &labelKey, NyroPalette::Tone tint, QWidget *parent)
    : QAbstractButton(parent), m_labelKey(labelKey), m_tint(tint)
{
    setCheckable(true);
    setFont(NyroFonts::system(labelSize));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString NyroSwitch::shownLabel() const { return NyroLanguage::text(m_labelKey); }

QSize NyroSwitch::sizeHint() const
{
    const QFontMetricsF fm(font());
    return QSize(qCeil(fm.horizontalAdvance(shownLabel())) + labelSpacing + trackWidth,
                 qMax(trackHeight, qCeil(fm.height())));
}

// [Label ][(==o)]   the track on the trailing side, the knob at the end when on
void NyroSwitch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool light = NyroPalette::isLight(this);
    const QRect all = rect();
    const bool rtl = layoutDirection() == Qt::RightToLeft;

    const QRectF track(rtl ? 0 : all.width() - trackWidth, (all.height() - trackHeight) / 2.0, trackWidth, trackHeight);
    QRectF labelBox = all;
    if (rtl)
        labelBox.setLeft(trackWidth + labelSpacing);
    else
        labelBox.setRight(all.width() - trackWidth - labelSpacing);
    p.setFont(font());
    p.setPen(NyroPalette::colour(NyroPalette::Tone::ivory, light));
    p.drawText(labelBox, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), shownLabel());

    const bool on = isChecked();
    p.setPen(Qt::NoPen);
    p.setBrush(on ? NyroPalette::colour(m_tint, light, 0.9) : NyroPalette::colour(NyroPalette::Tone::contrast, light, 0.16));
    p.drawRoundedRect(track, trackHeight / 2.0, trackHeight / 2.0);

    const double knob = trackHeight - 2 * knobInset;
    const bool knobAtRight = on != rtl;
    const QRectF knobBox(knobAtRight ? track.right() - knobInset - knob : track.left() + knobInset,
                         track.top() + knobInset, knob, knob);
    p.setBrush(on ? NyroPalette::colour(NyroPalette::Tone::panel, light) : NyroPalette::colour(NyroPalette::Tone::ivory, light, 0.85));
    p.drawEllipse(knobBox);
}

void NyroSwitch::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        updateGeometry();
        update();
    }
    QAbstractButton::changeEvent(event);
}
