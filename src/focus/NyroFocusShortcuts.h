#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class NyroShortcutsTool;

// What a listing of the user's shortcuts found.
struct SetupStatus {
    bool hasOn = false;
    bool hasOff = false;
    // Why the shortcuts could not be listed; none when the listing worked.
    std::optional<QString> error;

    bool isReady() const { return hasOn && hasOff && !error; }
    QStringList missingNames() const;
    QString description() const;
};

// Runs the user's two Do Not Disturb shortcuts through the shortcuts tool, one request at a time on a
// worker thread of its own, and turns every failure into a sentence. Completions arrive on the main
// thread; an error text of none means success.
//
// Do Not Disturb is only switched off when this process switched it on: an Off run happens only after
// an On run succeeded and no Off run has succeeded since.
namespace NyroFocusShortcuts {

inline const QString onShortcut = QStringLiteral("NYRO - Focus On");
inline const QString offShortcut = QStringLiteral("NYRO - Focus Off");

inline constexpr std::chrono::milliseconds listingLimit{15000};
inline constexpr std::chrono::milliseconds runLimit{20000};
// Longest tool error shown in the status line; a script may print far more.
inline constexpr int longestShownError = 300;

using Completion = std::function<void(std::optional<QString> error)>;
using Tool = std::shared_ptr<NyroShortcutsTool>;

void checkSetup(Tool tool, std::function<void(SetupStatus)> completion);
void enable(Tool tool, const QDateTime &until, Completion completion);
void disable(Tool tool, Completion completion);

// Blocking steps, run on the worker thread (and by tests directly).
SetupStatus inspectSetup(NyroShortcutsTool &tool);
std::optional<QString> runShortcut(NyroShortcutsTool &tool, const QString &name,
                                   const std::optional<QString> &input = std::nullopt);

// The end instant as the On shortcut reads it: 2025-03-01T14:30:00Z.
QString endTimeText(const QDateTime &until);

// Whether an On run of this process is still to be undone. Read on the worker thread only; exposed
// so tests can follow it after the queue drained.
bool activatedByNyro();

// Name of the worker thread.
QString workQueueLabel();

} // namespace NyroFocusShortcuts
