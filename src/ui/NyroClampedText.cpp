#include "ui/NyroClampedText.h"

#include "core/NyroLanguage.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTextOption>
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

void NyroClampedText::setMaxLines(int maxLines)
{
    maxLines = qMax(1, maxLines);
    if (m_maxLines == maxLines)
        return;
    m_maxLines = maxLines;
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

namespace {
// A line as the text has it: indentation at the start of a line of the text stays; the space where
// a line wrapped, and any at a line's end, does not.
QString shownLine(const QString &piece, bool startsLineOfText)
{
    if (!startsLineOfText)
        return piece.trimmed();
    qsizetype end = piece.size();
    while (end > 0 && piece.at(end - 1).isSpace())
        --end;
    return piece.left(end);
}
} // namespace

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
            // The last allowed line takes the rest of its own line of the text, truncated at the
            // end; an ellipsis says that more lines follow.
            QString rest = text.mid(line.textStart());
            const qsizetype end = rest.indexOf(QChar::LineSeparator);
            const bool more = end >= 0 && !QStringView(rest).mid(end + 1).trimmed().isEmpty();
            rest = shownLine(end >= 0 ? rest.left(end) : rest, line.textStart() == 0
                                 || text.at(line.textStart() - 1) == QChar::LineSeparator);
            const QString ellipsis(QChar(0x2026));
            const QString elided = fm.elidedText(rest, Qt::ElideRight, width - (more ? fm.horizontalAdvance(ellipsis) : 0));
            lines << (more && elided == rest ? rest + ellipsis : elided);
            break;
        }
        lines << shownLine(text.mid(line.textStart(), line.textLength()),
                           line.textStart() == 0 || text.at(line.textStart() - 1) == QChar::LineSeparator);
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

bool NyroClampedText::isClamped() const { return linesFor(width(), m_maxLines + 1).size() > m_maxLines; }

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
    // The painter starts in the application's direction, not the panel's language's.
    p.setLayoutDirection(layoutDirection());
    p.setFont(font());
    p.setPen(NyroPalette::colour(m_tone, NyroPalette::isLight(this)));
    const QFontMetricsF fm(font());
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), Qt::AlignLeading) | Qt::AlignVCenter;
    // The lines run in the text's own direction, not the panel's, so a Latin title cut short in an Urdu
    // panel ends in "…" at its right and an Arabic one in an English panel at its left.
    QTextOption option(align);
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(laidOutText().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    double y = 0;
    for (const QString &line : shownLines()) {
        p.drawText(QRectF(0, y, width(), fm.lineSpacing()), line, option);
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
