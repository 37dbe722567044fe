#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Runs AppleScript source texts against the players that understand them. Called off the main thread,
// possibly from several threads at once. Any failure (compile error, execution error, a result with no
// text or data) answers nothing.
class NyroScriptRunner {
public:
    virtual ~NyroScriptRunner() = default;
    virtual std::optional<QString> resultText(const QString &source) = 0;
    virtual std::optional<QByteArray> resultData(const QString &source) = 0;
};
