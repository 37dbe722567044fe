/*
 * Paints a pill-shaped button holding a symbol and a text, both handed over through setContent.
 * The text is kept as a key and looked up again at each measurement and paint, so a language
 * change needs a new layout and a repaint but no new content. sizeHint and paintEvent add up the
 * label from the same parts, so a change to one must be made in the other.
 */
#include "focus/NyroFocusStartButton.h"

#include "core/NyroLanguage.h"
#include "ui/NyroFonts.h"
#include "ui/NyroPalette.h"
#include "ui/NyroPointerFeedback.h"
#include "ui/NyroSymbols.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

NyroFocusStartButton::NyroFocusStartButton(QWidget *parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(height);
    NyroPointerFeedback::track(this);
    setFont(NyroFonts::system(fontSize, QFont::DemiBold));
}

void NyroFocusStartButton::setContent(const QString &symbol, const QString &key)
{
    // NyroFocusView calls this on every sync, so an unchanged pair returns before it costs a
    // layout pass and a repaint.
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
    // Rounded up, because dropping the fraction would leave the button narrower than its label.
    return {int(std::ceil(2 * padding + symbolSize + symbolSpacing + text)), height};
}

void NyroFocusStartButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    p.setPen(Qt::NoPen);
    p.setBrush(NyroPalette::paleGold());
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    QPainterPath capsule;
    capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
    // Pale gold is light in both appearances, so its veil is the dark one.
    NyroPointerFeedback::paint(p, capsule, NyroPointerFeedback::state(this), true);

    // Symbol then text, centred as one label; mirrored in a right-to-left layout.
    const QString text = NyroLanguage::text(m_key);
    const double textWidth = QFontMetricsF(font()).horizontalAdvance(text);
    const double total = symbolSize + symbolSpacing + textWidth;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double start = box.center().x() - total / 2;
    // Right to left, the symbol takes the last symbolSize of the label and the text begins at its
    // start, which leaves the same symbolSpacing between them.
    const QRectF symbolBox(rtl ? start + total - symbolSize : start, 0, symbolSize, box.height());
    const QRectF textBox(rtl ? start : start + symbolSize + symbolSpacing, 0, textWidth + 1, box.height());
    NyroSymbols::paint(p, symbolBox, m_symbol, symbolSize, NyroPalette::base());
    p.setPen(NyroPalette::base());
    p.setFont(font());
    p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, text);
}

void NyroFocusStartButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        setAccessibleName(NyroLanguage::text(m_key));
        updateGeometry();
        update();
    }
    QAbstractButton::changeEvent(event);
}
