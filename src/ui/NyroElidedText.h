#pragma once

#include <QFontMetricsF>
#include <QPainter>
#include <QTextOption>

// One line of text cut to its box with the ellipsis where it was cut. The line runs in the text's own
// direction, not the panel's: a Latin file name shortened in a right-to-left panel ends in "…" on its
// right, and an Arabic title in an English panel on its left.
//
//     NyroElidedText::draw(p, box, QStyle::visualAlignment(layoutDirection(), Qt::AlignLeading), name);
namespace NyroElidedText {

inline QString elided(const QFontMetricsF &metrics, const QString &text, double width)
{
    return metrics.elidedText(text, Qt::ElideRight, width);
}

// A file name shortened in its middle, its extension kept whole: "Quarterly-Re…2026.pdf".
inline QString elidedFileName(const QFontMetricsF &metrics, const QString &name, double width)
{
    if (metrics.horizontalAdvance(name) <= width)
        return name;
    const qsizetype dot = name.lastIndexOf(u'.');
    // A short suffix after a real stem is an extension ("report.pdf"); ".bashrc" or "a.b.c.long-tail" are not.
    const bool extension = dot > 0 && name.size() - dot <= 8;
    const QString tail = extension ? name.mid(dot) : QString();
    const QString middle = metrics.elidedText(name, Qt::ElideMiddle, width);
    if (!extension || (middle.endsWith(tail) && middle != QString(QChar(0x2026))))
        return middle;
    const QString stem = metrics.elidedText(name.left(dot), Qt::ElideRight, width - metrics.horizontalAdvance(tail));
    return stem.isEmpty() ? middle : stem + tail;
}

enum class Cut { end, fileName };

inline void draw(QPainter &painter, const QRectF &box, Qt::Alignment alignment, const QString &text, Cut cut = Cut::end)
{
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    const QFontMetricsF metrics(painter.font());
    painter.drawText(box, cut == Cut::fileName ? elidedFileName(metrics, text, box.width()) : elided(metrics, text, box.width()),
                     option);
}

} // namespace NyroElidedText
