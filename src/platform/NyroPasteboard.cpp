#include "platform/NyroPasteboard.h"

#include <QMetaObject>
#include <QPointer>
#include <QTextBoundaryFinder>

void NyroPasteboard::readText(qsizetype longestCharacters, QObject *context, TextHandler done)
{
    // In-process pasteboards answer at once; the answer still comes later, like every other one.
    std::optional<QString> text = this->text();
    if (text && exceedsCharacters(*text, longestCharacters))
        text.reset();
    QMetaObject::invokeMethod(
        context, [done = std::move(done), text = std::move(text)] { done(text); }, Qt::QueuedConnection);
}

bool NyroPasteboard::exceedsCharacters(QStringView text, qsizetype limit)
{
    // Every character takes at least one UTF-16 unit, and at most a handful in ordinary text.
    if (text.size() <= limit)
        return false;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), int(text.size()));
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1) {
        if (++count > limit)
            return true;
    }
    return false;
}
