/*
 * Paints an on/off switch, a knob on a rounded track, and a capsule button with a symbol and text.
 * The switch keeps its state in the checked flag of QAbstractButton and derives colours and knob
 * position from it at each paint. The capsule button stores a symbol and a text key, and
 * translates the key whenever it measures or draws.
 */
#include "focus/NyroFocusSwitch.h"

#include "core/NyroLanguage.h"
#include "ui/NyroFonts.h"
#include "ui/NyroPalette.h"
#include "ui/NyroSymbols.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

NyroFocusSwitch::NyroFocusSwitch(QWidget *parent) : QAbstractButton(parent)
{
    // Lets the base class flip the state on a click and request the repaint, so no click handling
    // is needed here.
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(trackWidth, trackHeight);
}

void NyroFocusSwitch::paintEvent(QPaintEvent *)
{
    const bool light = NyroPalette::isLight(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The 0.8 outline is centred on the edge and reaches 0.4 outwards; the half-unit inset keeps
    // it inside the widget.
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = track.height() / 2;
    p.setPen(QPen(NyroPalette::colour(NyroPalette::Tone::contrast, light, 0.18), 0.8));
    p.setBrush(isChecked() ? NyroPalette::paleGold() : NyroPalette::colour(NyroPalette::Tone::contrast, light, 0.14));
    p.drawRoundedRect(track, radius, radius);

    // The same gap is left above, below and at the resting end, so the diameter is the track
    // height less two insets.
    const double knob = track.height() - 2 * knobInset;
    // The knob sits at the trailing end when on, so it follows a right-to-left layout too.
    const bool atRight = isChecked() != (layoutDirection() == Qt::RightToLeft);
    // Off in a right-to-left layout gives false != true, so the knob rests on the right.
    const double x = atRight ? track.right() - knobInset - knob : track.left() + knobInset;
    p.setPen(Qt::NoPen);
    p.setBrush(isChecked() ? NyroPalette::base() : NyroPalette::ivory(light));
    p.drawEllipse(QRectF(x, track.top() + knobInset, knob, knob));
}

NyroFocusStartButton::NyroFocusStartButton(QWidget *parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(height);
    setFont(NyroFonts::system(fontSize, QFont::DemiBold));
}

void NyroFocusStartButton::setContent(const QString &symbol, const QString &key)
{
    // A language change alone leaves the pair equal and ends here; changeEvent covers that case.
    if (m_symbol == symbol && m_key == key)
        return;
    m_symbol = symbol;
    m_key = key;
    setAccessibleName(NyroLanguage::text(key));
    updateGeometry();
    update();
}

QSize NyroFocusStartButton::sizeHint() const
{
    const double text = QFontMetricsF(font()).horizontalAdvance(NyroLanguage::text(m_key));
    return {int(std::ceil(2 * padding + symbolSize + symbolSpacing + text)), height};
}

void NyroFocusStartButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    p.setPen(Qt::NoPen);
    // The fill turns slightly transparent while the button is held down.
    p.setBrush(isDown() ? NyroPalette::alpha(NyroPalette::paleGold(), 0.85) : NyroPalette::paleGold());
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);

    // Symbol then text, centred as one label; mirrored in a right-to-left layout.
    const QString text = NyroLanguage::text(m_key);
    const double textWidth = QFontMetricsF(font()).horizontalAdvance(text);
    const double total = symbolSize + symbolSpacing + textWidth;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double start = box.center().x() - total / 2;
    const QRectF symbolBox(rtl ? start + total - symbolSize : start, 0, symbolSize, box.height());
    // The extra unit of width leaves room for rounding, so the last glyph isn't clipped.
    const QRectF textBox(rtl ? start : start + symbolSize + symbolSpacing, 0, textWidth + 1, box.height());
    NyroSymbols::paint(p, symbolBox, m_symbol, symbolSize, NyroPalette::base());
    p.setPen(NyroPalette::base());
    p.setFont(font());
    p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, text);
}

void NyroFocusStartButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        // The accessible name is stored already translated, so it must be set again. The visible
        // text only needs a repaint, and the new layout is for its changed width.
        setAccessibleName(NyroLanguage::text(m_key));
        updateGeometry();
        update();
    }
    QAbstractButton::changeEvent(event);
}
