#pragma once

#include <QString>
#include <optional>

// The general (clipboard) pasteboard with a change count that grows with every change of its content.
class NyroPasteboard {
public:
    virtual ~NyroPasteboard() = default;
    virtual qint64 changeCount() const = 0;
    // Plain text on the pasteboard, none when it holds only other kinds of data.
    virtual std::optional<QString> text() const = 0;
    virtual void setText(const QString &text) = 0;
};
