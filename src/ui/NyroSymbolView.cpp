/*
 * Keeps a symbol name, size and colour and hands them to NyroSymbols at each paint. The setters
 * repaint only when something changed; the colour is resolved against this widget at paint time.
 */
#include "ui/NyroSymbolView.h"

#include "ui/NyroSymbols.h"

#include <QPainter>

NyroSymbolView::NyroSymbolView(const QString &symbol, double size, NyroPalette::Tone tone, double opacity,
                               QWidget *parent)
    : QWidget(parent), m_symbol(symbol), m_size(size), m_colour{tone, opacity, {}}
{
    // NyroSymbols sets glyphs at 1.2 times the size, so 1.25 leaves a little room: size 11 gives a
    // box of 14.
    const int side = qCeil(size * 1.25);
    setFixedSize(side, side);
}

void NyroSymbolView::setSymbol(const QString &symbol)
{
    if (m_symbol == symbol)
        return;
    m_symbol = symbol;
    update();
}

void NyroSymbolView::setTone(NyroPalette::Tone tone, double opacity)
{
    if (m_colour.setTone(tone, opacity))
        update();
}

void NyroSymbolView::setColour(const QColor &colour)
{
    if (m_colour.setFixed(colour))
        update();
}

QColor NyroSymbolView::currentColour() const
{
    return m_colour.resolve(this);
}

void NyroSymbolView::setBoxSize(const QSize &size) { setFixedSize(size); }

QSize NyroSymbolView::sizeHint() const { return size(); }

void NyroSymbolView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    NyroSymbols::paint(p, rect(), m_symbol, m_size, currentColour());
}
