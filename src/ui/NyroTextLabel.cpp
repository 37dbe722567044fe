/*
 * Draws a single line of text whose wording and colour are resolved when needed, not stored.
 * Setters ask for a repaint only on a real change, and for a new layout only when the measured
 * size may differ.
 */
#include "ui/NyroTextLabel.h"

#include "core/NyroLanguage.h"
#include "ui/NyroElidedText.h"
#include "ui/NyroFonts.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

NyroTextLabel::NyroTextLabel(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

NyroTextLabel::NyroTextLabel(const QString &text, const QFont &font, NyroPalette::Tone tone, double opacity,
                             QWidget *parent)
    : NyroTextLabel(parent)
{
    m_text.text = text;
    m_colour.tone = tone;
    m_colour.opacity = opacity;
    setFont(font);
}

void NyroTextLabel::setText(const QString &text)
{
    if (!m_text.set(text, false))
        return;
    updateGeometry();
    update();
}

void NyroTextLabel::setKey(const QString &key)
{
    if (!m_text.set(key, true))
        return;
    updateGeometry();
    update();
}

QString NyroTextLabel::shownText() const { return m_text.shown(); }

void NyroTextLabel::setTone(NyroPalette::Tone tone, double opacity)
{
    if (m_colour.setTone(tone, opacity))
        update();
}

void NyroTextLabel::setColour(const QColor &colour)
{
    if (m_colour.setFixed(colour))
        update();
}

QColor NyroTextLabel::currentColour() const
{
    return m_colour.resolve(this);
}

void NyroTextLabel::setAlignment(Qt::Alignment alignment)
{
    // Only the horizontal part is kept and compared, so AlignRight | AlignTop counts as
    // AlignRight.
    if (m_alignment == (alignment & Qt::AlignHorizontal_Mask))
        return;
    m_alignment = alignment & Qt::AlignHorizontal_Mask;
    update();
}

QSize NyroTextLabel::sizeHint() const
{
    const QString text = shownText();
    const QFontMetricsF fm(NyroFonts::forText(font(), text));
    // Rounded up with a spare pixel so that fractional widths still fit: an advance of 41.3 gives
    // 43.
    return QSize(qCeil(fm.horizontalAdvance(text)) + 1, qCeil(fm.height()));
}

// Zero width lets a layout squeeze the label below its text; painting then elides.
QSize NyroTextLabel::minimumSizeHint() const { return QSize(0, sizeHint().height()); }

void NyroTextLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The same font choice as in sizeHint(), so the text is drawn as it was measured.
    const QFont shownFont = NyroFonts::forText(font(), shownText());
    p.setFont(shownFont);
    p.setPen(currentColour());
    // Turns leading into left or right by layout direction: right in a right-to-left layout.
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), m_alignment) | Qt::AlignVCenter;
    NyroElidedText::draw(p, QRectF(rect()), align, shownText());
}

void NyroTextLabel::changeEvent(QEvent *event)
{
    // Either event can change the text's width without any setter being called.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::FontChange) {
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}
