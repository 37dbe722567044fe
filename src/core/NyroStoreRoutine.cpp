#include "core/NyroStore.h"

#include "core/NyroTextMetrics.h"
#include "platform/NyroPasteboard.h"
#include "platform/NyroSound.h"

#include <cmath>

void NyroStore::tick()
{
    captureClipboard();
    advanceFocusCountdown();

    const QDateTime current = now();
    if (!m_lastDownloadScan.isValid() || m_lastDownloadScan.msecsTo(current) > downloadsRescanInterval * 1000)
        refreshDownloads();
    if (!m_lastCalendarScan.isValid() || m_lastCalendarScan.msecsTo(current) > calendarRescanInterval * 1000)
        refreshCalendar();
}

void NyroStore::captureClipboard()
{
    if (!m_platform.pasteboard)
        return;
    NyroPasteboard &pasteboard = *m_platform.pasteboard;
    const qint64 count = pasteboard.changeCount();
    // While capture is off, swallow every generation so that nothing copied now is captured later.
    if (!m_clipboardEnabled) {
        m_clipboardChangeCount = count;
        return;
    }
    // One read at a time: a copy made meanwhile is seen by the first tick after the answer.
    if (m_clipboardReadRunning || count == m_clipboardChangeCount)
        return;
    m_clipboardChangeCount = pasteboard.changeCount();

    // Another program serves the text, possibly slowly or never: the answer comes back later, so the
    // tick, the hover checks and the animations never wait for it.
    m_clipboardReadRunning = true;
    pasteboard.readText(longestClipboardText, this, [this](std::optional<QString> text) {
        m_clipboardReadRunning = false;
        if (text && m_clipboardEnabled)
            acceptClipboardText(*text);
    });
}

void NyroStore::acceptClipboardText(const QString &text)
{
    if (text.isEmpty() || NyroTextMetrics::exceedsCharacters(text, longestClipboardText))
        return;
    if (m_clipboardItems.contains(text))
        return;

    QStringList items = m_clipboardItems;
    items.prepend(text);
    if (items.size() > clipboardHistoryLength)
        items.removeLast();
    setClipboardItems(items);
}

void NyroStore::advanceFocusCountdown()
{
    if (!m_isTimerRunning || !m_timerEnd)
        return;
    const double seconds = now().msecsTo(*m_timerEnd) / 1000.0;
    const double rounded = std::ceil(seconds);
    setSecondsRemaining(rounded < 1 ? 0 : int(std::min<double>(rounded, std::numeric_limits<int>::max())));
    if (m_secondsRemaining != 0)
        return;
    setIsTimerRunning(false);
    m_timerEnd.reset();
    setTimerFinished(true);
    disableSystemFocus();
    if (m_platform.sound)
        m_platform.sound->playAlert();
}
