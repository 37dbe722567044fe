#include "core/NyroTextMetrics.h"

#include <QTextBoundaryFinder>

namespace {
qsizetype countUpTo(const QString &text, qsizetype stop)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (count < stop && finder.toNextBoundary() != -1)
        ++count;
    return count;
}
} // namespace

bool NyroTextMetrics::exceedsCharacters(const QString &text, qsizetype limit)
{
    // Every cluster holds at least one UTF-16 unit, so a short text needs no segmentation.
    if (text.size() <= limit)
        return false;
    return countUpTo(text, limit + 1) > limit;
}

qsizetype NyroTextMetrics::characterCount(const QString &text)
{
    return countUpTo(text, std::numeric_limits<qsizetype>::max());
}
