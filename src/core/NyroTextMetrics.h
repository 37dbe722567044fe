#pragma once

#include <QString>

namespace NyroTextMetrics {
// Whether the text has more than `limit` user-perceived characters (grapheme clusters).
// Stops counting at the limit, so a huge text costs no more than its first `limit` clusters.
bool exceedsCharacters(const QString &text, qsizetype limit);
// Number of user-perceived characters.
qsizetype characterCount(const QString &text);
} // namespace NyroTextMetrics
