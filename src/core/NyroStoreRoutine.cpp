#include "core/NyroStore.h"

#include "core/NyroTextMetrics.h"
#include "platform/NyroPasteboard.h"
#include "platform/NyroSound.h"

#include <algorithm>
#include <cmath>

void NyroStore::tick()
{
    captureClipboard();
    advanceFocusCountdown();

    const QDateTime current = now();
    if (!m_lastDownloadScan.isValid() || m_lastDownloadScan.msecsTo(current) > downloadsRescanInterval * 1000)
        refreshDownloads();
    if (!m_lastCalendarScan.isValid() || m_lastCalendarScan.msecsTo(current) > calendarRescanInterval * 1000)
        loadCalendar();
    checkReminders();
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

    // Another program serves the copy, possibly slowly or never: the answer comes back later, so the
    // tick, the hover checks and the animations never wait for it.
    m_clipboardReadRunning = true;
    const NyroClipboardRequest request{longestClipboardText, largestClipboardImage, clipboardThumbnailPoints,
                                       m_clipboardNeverFrom};
    pasteboard.read(request, this, [this](NyroClipboardContent content) {
        m_clipboardReadRunning = false;
        if (m_clipboardEnabled)
            acceptClipboardContent(std::move(content));
    });
}

void NyroStore::acceptClipboardContent(NyroClipboardContent content)
{
    // A withheld copy (a password manager's) leaves no trace: not kept, not counted, not logged.
    if (content.kind == NyroClipboardContent::Kind::text) {
        acceptClipboardText(content.text);
    } else if (content.kind == NyroClipboardContent::Kind::image) {
        NyroClipboardItem item;
        item.image = std::move(content.image);
        item.imageType = std::move(content.imageType);
        item.imageSize = content.imageSize;
        item.thumbnail = std::move(content.thumbnail);
        item.digest = std::move(content.digest);
        addClipboardItem(std::move(item));
    }
}

void NyroStore::acceptClipboardText(const QString &text)
{
    if (text.isEmpty() || NyroTextMetrics::exceedsCharacters(text, longestClipboardText))
        return;
    addClipboardItem(NyroClipboardItem::fromText(text));
}

void NyroStore::addClipboardItem(NyroClipboardItem item)
{
    // A copy already listed keeps its place.
    for (const NyroClipboardItem &listed : std::as_const(m_clipboardItems)) {
        if (listed.sameContent(item))
            return;
    }
    QList<NyroClipboardItem> items = m_clipboardItems;
    const auto firstUnpinned = std::find_if(items.cbegin(), items.cend(), [](const NyroClipboardItem &i) { return !i.pinned; });
    const qsizetype pinnedCount = firstUnpinned - items.cbegin();
    items.insert(pinnedCount, std::move(item));
    // Pinned items are the person's own choice; the limits bound the rest.
    if (items.size() - pinnedCount > clipboardHistoryLength)
        items.removeLast();
    qsizetype used = 0;
    for (const NyroClipboardItem &listed : std::as_const(items))
        used += listed.memoryCost();
    for (qsizetype i = items.size() - 1; i > pinnedCount && used > clipboardMemoryLimit; --i) {
        if (items.at(i).isImage()) {
            used -= items.at(i).memoryCost();
            items.removeAt(i);
        }
    }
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
