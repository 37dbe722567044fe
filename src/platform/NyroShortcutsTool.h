#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>

// The command-line tool that lists and runs the user's shortcuts ("list"; "run NAME [--input-path FILE]").
// Blocking; called from the focus worker thread, never from the main thread.
class NyroShortcutsTool {
public:
    struct Result {
        enum class Outcome { exited, failedToStart, timedOut };
        Outcome outcome = Outcome::failedToStart;
        // Why the tool could not be started, in words a person can read.
        QString startError;
        int exitCode = -1;
        QByteArray output;
        QByteArray error;
    };

    virtual ~NyroShortcutsTool() = default;

    // Runs the tool with standard input from the null device and waits at most `limit`. A run past
    // the limit is ended, with everything it started, and its output is dropped.
    virtual Result run(const QStringList &arguments, std::chrono::milliseconds limit) = 0;

    // The folder the user's scripts live in; it may not exist yet.
    virtual QString scriptsFolder() const = 0;

    // Which set of ready-made Do Not Disturb scripts fits the running desktop ("gnome", "xfce",
    // "dunst", "mako", "plasma"), or empty when none does.
    virtual QString desktopFlavour() const = 0;
};
