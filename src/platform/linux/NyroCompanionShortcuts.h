#pragma once

#include "platform/NyroShortcutsTool.h"

// The companion shortcuts program. Until it is built, there is nothing to run.
class NyroCompanionShortcuts : public NyroShortcutsTool {
public:
    Result run(const QStringList &) override { return {}; }
    bool isInstalled() const override { return false; }
};
