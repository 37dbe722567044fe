/*
 * Draws a clickable symbol button from a style fixed at construction and hands its clicks to a
 * callback. Only the symbol changes later; the other look changes are worked out afresh at each
 * paint from the enabled, pressed and palette state. Painting goes from back to front: circle if
 * any, pointer feedback, glyph.
 */
#include "media/NyroTransportButton.h"

#include "ui/NyroPointerFeedback.h"
#include "ui/NyroSymbols.h"

#include <QPainter>
#include <QPainterPath>

NyroTransportButton::NyroTransportButton(const QString &symbol, Style style, std::function<void()> action,
                                         QWidget *parent)
    : QAbstractButton(parent), m_symbol(symbol), m_style(style)
{
    setFixedSize(m_style.frame, m_style.frame);
    setFocusPolicy(Qt::NoFocus);
    NyroPointerFeedback::track(this);
    // Calling an empty std::function throws, so a button without an action gets no connection.
    if (action)
        connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

void NyroTransportButton::setSymbol(const QString &symbol)
{
    // Setting the same symbol again costs no repaint.
    if (m_symbol == symbol)
        return;
    m_symbol = symbol;
    update();
}

QSize NyroTransportButton::sizeHint() const { return {m_style.frame, m_style.frame}; }

void NyroTransportButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Must precede the drawing, since painter opacity affects only what is painted afterwards.
    if (!isEnabled())
        p.setOpacity(disabledOpacity);
    const bool light = NyroPalette::isLight(this);
    const QRectF box(rect());
    QPainterPath round;
    round.addEllipse(box);
    if (m_style.circle) {
        p.setPen(Qt::NoPen);
        p.setBrush(NyroPalette::fill(*m_style.circle, light));
        p.drawEllipse(box);
        // The filled circle is an accent: a dark veil reads on it in both appearances.
        NyroPointerFeedback::paint(p, round, NyroPointerFeedback::state(this), true);
    } else {
        NyroPointerFeedback::paint(p, round, this);
    }
    // A plain button dims while pressed, and so does this one.
    QColor glyph = NyroPalette::colour(m_style.glyph, light);
    // Dragging off the button while holding it clears isDown(), which restores the full glyph
    // colour.
    if (isDown())
        glyph = NyroPalette::alpha(glyph, 0.6);
    NyroSymbols::paint(p, box, m_symbol, m_style.glyphSize, glyph);
}
