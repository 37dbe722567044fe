#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

// The general (clipboard) pasteboard with a change count that grows with every change of its content.
class NyroPasteboard {
public:
    using TextHandler = std::function<void(std::optional<QString>)>;

    virtual ~NyroPasteboard() = default;
    virtual qint64 changeCount() const = 0;
    // Plain text on the pasteboard, none when it holds only other kinds of data. May wait for
    // another program; the capture of the routine uses readText instead.
    virtual std::optional<QString> text() const = 0;
    virtual void setText(const QString &text) = 0;

    // Reads the plain text without holding up the calling thread: `done` runs later, on the
    // thread of `context` and only while it exists, with the text, or none when there is no text
    // or it has more than `longestCharacters` user-perceived characters. A longer text is not
    // read further than it takes to know that.
    virtual void readText(qsizetype longestCharacters, QObject *context, TextHandler done);

    // Whether the text has more than `limit` user-perceived characters; stops counting at the limit.
    static bool exceedsCharacters(QStringView text, qsizetype limit);
};
