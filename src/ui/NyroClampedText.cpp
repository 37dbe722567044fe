#include "ui/NyroClampedText.h"

#include "core/NyroLanguage.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QtMath>

NyroClampedText::NyroClampedText(int maxLines, const QFont &font, NyroPalette::Tone tone, QWidget *parent)
    : QWidget(parent), m_maxLines(qMax(1, maxLines)), m_tone(tone)
{
    setFont(font);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void NyroClampedText::setText(const QString &text)
{
    if (!m_text.set(text, false))
        return;
    updateGeometry();
    update();
}

void NyroClampedText::setKey(const QString &key)
{
    if (!m_text.set(key, true))
        return;
    updateGeometry();
    update();
}

QString NyroClampedText::shownText() const { return m_text.shown(); }

QString NyroClampedText::laidOutText() const
{
    // A few lines never need more than this many characters, however narrow the font: long texts
    // (a copied page, a pasted log) are measured and shaped only as far as they can be seen.
    const qsizetype reach = qsizetype(m_maxLines) * charactersPerLineLimit;
    QString text = shownText();
    if (text.size() > reach) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        finder.setPosition(reach);
        if (!finder.isAtBoundary())
            finder.toNextBoundary();
        text.truncate(finder.position() > 0 ? finder.position() : reach);
    }
    // A line break in the text starts a new line, as it would in the text's own program.
    text.replace(u'\n', QChar::LineSeparator);
    return text;
}

void NyroClampedText::setTone(NyroPalette::Tone tone)
{
    if (m_tone == tone)
        return;
    m_tone = tone;
    update();
}

QStringList NyroClampedText::linesFor(int width, int maxLines) const
{
    QStringList lines;
    const QString text = laidOutText();
    if (text.isEmpty() || width <= 0)
        return lines;
    const QFontMetricsF fm(font());
    QTextLayout layout(text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (lines.size() == maxLines - 1) {
            // The last allowed line takes the rest of the text, truncated at the end.
            const QString rest = text.mid(line.textStart()).simplified();
            lines << fm.elidedText(rest, Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

int NyroClampedText::linesThatFit() const
{
    // A pixel of slack: layouts hand out whole pixels, line spacings are fractional.
    const int fit = int((height() + 1) / QFontMetricsF(font()).lineSpacing());
    return qBound(1, fit, m_maxLines);
}

QStringList NyroClampedText::shownLines() const { return linesFor(width(), linesThatFit()); }

int NyroClampedText::neededLines() const { return int(linesFor(width(), m_maxLines).size()); }

int NyroClampedText::heightForWidth(int width) const
{
    const QFontMetricsF fm(font());
    return qCeil(qMax<qsizetype>(1, linesFor(width, m_maxLines).size()) * fm.lineSpacing());
}

QSize NyroClampedText::sizeHint() const
{
    const QFontMetricsF fm(font());
    return QSize(qCeil(fm.horizontalAdvance(laidOutText().section(QChar::LineSeparator, 0, 0))) + 1,
                 qCeil(fm.lineSpacing()));
}

QSize NyroClampedText::minimumSizeHint() const { return QSize(0, qCeil(QFontMetricsF(font()).lineSpacing())); }

void NyroClampedText::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font());
    p.setPen(NyroPalette::colour(m_tone, NyroPalette::isLight(this)));
    const QFontMetricsF fm(font());
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), Qt::AlignLeading) | Qt::AlignVCenter;
    double y = 0;
    for (const QString &line : shownLines()) {
        p.drawText(QRectF(0, y, width(), fm.lineSpacing()), int(align), line);
        y += fm.lineSpacing();
    }
}

void NyroClampedText::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::FontChange) {
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}
