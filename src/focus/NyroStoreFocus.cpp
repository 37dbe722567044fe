/*
 * Runs the focus session and requests Do Not Disturb through NyroFocusShortcuts. A running session
 * is defined by its absolute end time, a paused one by the seconds remaining, and
 * startPauseTimer() converts between the two. Enable and disable requests answer through callbacks
 * and share one generation counter, so only the answer to the latest request changes the state.
 * The setup check is kept to one at a time by its own flag, and can repeat an enable request for a
 * running session.
 */
#include "core/NyroStore.h"

#include "focus/NyroFocusShortcuts.h"
#include "platform/NyroShortcutsTool.h"
#include "platform/NyroWorkspace.h"

#include <QDir>
#include <QUrl>
#include <cmath>

namespace {

// Whole seconds from `from` to `to`, rounded up; 0 when less than one is left.
int secondsUntil(const QDateTime &from, const QDateTime &to)
{
    // With 1200 ms left this gives 2, and with 200 ms it still gives 1; the result is 0 only once
    // `to` has been reached or passed.
    const double rounded = std::ceil(from.msecsTo(to) / 1000.0);
    // The cap is applied while the value is still a double, because converting one beyond the int
    // range is undefined.
    return rounded < 1 ? 0 : int(std::min<double>(rounded, std::numeric_limits<int>::max()));
}

} // namespace

void NyroStore::startPauseTimer()
{
    setTimerFinished(false);
    if (m_isTimerRunning) {
        // The remaining time is taken from the end before the end is cleared; resuming later
        // builds a new end from these seconds.
        if (m_timerEnd)
            setSecondsRemaining(secondsUntil(now(), *m_timerEnd));
        m_timerEnd.reset();
        setIsTimerRunning(false);
        disableSystemFocus();
        return;
    }
    // A session that has run down cannot be started again until the seconds are refilled, as
    // resetTimer() does.
    if (m_secondsRemaining < 1)
        return;
    // The end is set before the flag, so whoever watches the flag already finds it.
    m_timerEnd = now().addSecs(m_secondsRemaining);
    setIsTimerRunning(true);
    // Comes last because the call returns early unless both the end and the running flag are set.
    if (m_useSystemDoNotDisturb)
        enableSystemFocusForRemainingTime();
}

void NyroStore::resetTimer()
{
    m_timerEnd.reset();
    setIsTimerRunning(false);
    // A 25-minute session goes back to 1500 seconds.
    setSecondsRemaining(m_sessionLength * 60);
    setTimerFinished(false);
    disableSystemFocus();
}

void NyroStore::enableSystemFocusForRemainingTime()
{
    if (!m_useSystemDoNotDisturb || !m_isTimerRunning || !m_timerEnd)
        return;
    // Outdates any request still pending. If this is request 5 and a pause follows,
    // disableSystemFocus() moves the counter to 6 and the late answer to 5 is dropped.
    const int generation = ++m_systemFocusGeneration;
    setSystemFocusMessage(QStringLiteral("Activating Do Not Disturb…"));
    QPointer<NyroStore> self(this);
    NyroFocusShortcuts::enable(m_platform.shortcuts, *m_timerEnd, [self, generation](std::optional<QString> error) {
        if (!self || self->m_systemFocusGeneration != generation)
            return;
        self->setSystemFocusIsConnected(!error);
        self->setSystemFocusMessage(error.value_or(QStringLiteral(
            "Shortcut completed. Check the macOS Focus indicator to confirm Do Not Disturb.")));
    });
}

void NyroStore::disableSystemFocus()
{
    const int generation = ++m_systemFocusGeneration;
    QPointer<NyroStore> self(this);
    NyroFocusShortcuts::disable(m_platform.shortcuts, [self, generation](std::optional<QString> error) {
        if (!self || self->m_systemFocusGeneration != generation)
            return;
        self->setSystemFocusIsConnected(false);
        self->setSystemFocusMessage(error.value_or(QStringLiteral("NYRO has finished its Focus request.")));
    });
}

void NyroStore::refreshSystemFocusSetup()
{
    if (m_systemFocusCheckingSetup)
        return;
    setSystemFocusCheckingSetup(true);
    // The answer may arrive after the store is destroyed; the QPointer lets the callback notice
    // that.
    QPointer<NyroStore> self(this);
    NyroFocusShortcuts::checkSetup(m_platform.shortcuts, [self](const SetupStatus &status) {
        if (!self)
            return;
        self->setSystemFocusCheckingSetup(false);
        self->setSystemFocusSetupChecked(true);
        self->setSystemFocusOnAvailable(status.hasOn);
        self->setSystemFocusOffAvailable(status.hasOff);
        self->setSystemFocusSetupError(status.error);
        if (status.isReady()) {
            // A running session that is already connected keeps its current message.
            if (self->m_isTimerRunning) {
                // A session whose On run failed gets another try now that the shortcuts are there.
                if (self->m_useSystemDoNotDisturb && !self->m_systemFocusIsConnected)
                    self->enableSystemFocusForRemainingTime();
            } else {
                self->setSystemFocusMessage(QStringLiteral("Shortcuts found. Start Focus to request Do Not Disturb."));
            }
        } else {
            self->setSystemFocusIsConnected(false);
            self->setSystemFocusMessage(status.description());
        }
    });
}

void NyroStore::openSystemFocusSetup()
{
    // The scripts folder stands in for the Shortcuts app; made first so there is something to open.
    if (!m_platform.shortcuts || !m_platform.workspace)
        return;
    const QString folder = m_platform.shortcuts->scriptsFolder();
    // mkpath() also creates missing parent folders and succeeds if the folder already exists.
    QDir().mkpath(folder);
    m_platform.workspace->openUrl(QUrl::fromLocalFile(folder));
}
