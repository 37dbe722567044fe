#pragma once

#include "platform/NyroScriptRunner.h"

// No AppleScript here: every player worth asking is already reached over MPRIS, so scripts answer nothing.
class NyroLinuxScriptRunner final : public NyroScriptRunner {
public:
    std::optional<QString> resultText(const QString &) override { return std::nullopt; }
    std::optional<QByteArray> resultData(const QString &) override { return std::nullopt; }
};
