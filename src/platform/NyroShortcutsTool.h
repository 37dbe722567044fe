#pragma once

#include <QStringList>

// The command-line tool that lists and runs the user's shortcuts.
class NyroShortcutsTool {
public:
    struct Result {
        int exitCode = -1;
        QByteArray output;
        QByteArray error;
    };

    virtual ~NyroShortcutsTool() = default;
    // Runs the tool with the arguments and waits for it; called off the main thread.
    virtual Result run(const QStringList &arguments) = 0;
    // Whether a tool to run exists at all.
    virtual bool isInstalled() const = 0;
};
