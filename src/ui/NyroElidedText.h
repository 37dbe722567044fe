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

inline void draw(QPainter &painter, const QRectF &box, Qt::Alignment alignment, const QString &text)
{
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    painter.drawText(box, elided(QFontMetricsF(painter.font()), text, box.width()), option);
}

} // namespace NyroElidedText
