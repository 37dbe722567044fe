#include "core/NyroStore.h"

#include "core/nowplaying/MediaService.h"
#include "core/NyroLanguage.h"
#include "platform/NyroAppearance.h"
#include "platform/NyroClock.h"
#include "platform/NyroDefaults.h"
#include "platform/NyroEventStore.h"
#include "platform/NyroLocalFile.h"
#include "platform/NyroLoginItem.h"
#include "platform/NyroMotionPreference.h"
#include "platform/NyroPasteboard.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QDebug>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

// Assignments without an effect of their own: store, then tell observers.
#define NYRO_PLAIN_SETTER(Type, member, Setter, signal)                                                      \
    void NyroStore::Setter(Type value)                                                                        \
    {                                                                                                         \
        member = value;                                                                                       \
        emit signal();                                                                                        \
        emit stateChanged();                                                                                  \
    }

NyroStore::NyroStore(NyroPlatform platform, QObject *parent) : QObject(parent), m_platform(std::move(platform))
{
    // Initial values, owned services and the pasteboard's generation, before anything is loaded.
    m_calendarVisibleStart = QDateTime(now().toLocalTime().date(), QTime(0, 0));
    m_media = new MediaService(m_platform, this);
    connect(m_media, &MediaService::changed, this, &NyroStore::stateChanged);
    // Collapsed, the panel shows only whether music plays; opened, it shows fresh figures at once.
    const auto paceMedia = [this] { m_media->setResting(!panelIsVisible()); };
    connect(this, &NyroStore::previewChanged, this, paceMedia);
    connect(this, &NyroStore::expandedChanged, this, paceMedia);
    paceMedia();
    if (m_platform.pasteboard)
        m_clipboardChangeCount = m_platform.pasteboard->changeCount();
    if (m_platform.appearance) {
        connect(m_platform.appearance.get(), &NyroAppearance::systemAppearanceChanged, this, [this] {
            emit appearanceChanged();
            emit stateChanged();
        });
    }
    if (m_platform.motion) {
        connect(m_platform.motion.get(), &NyroMotionPreference::changed, this, [this] {
            emit reduceMotionChanged();
            emit stateChanged();
        });
    }
    NyroLanguage::setDefaults(m_platform.defaults);
    m_noteSave = new QTimer(this);
    m_noteSave->setSingleShot(true);
    m_noteSave->setInterval(noteSaveDelayMs);
    connect(m_noteSave, &QTimer::timeout, this, &NyroStore::saveNote);

    loadPersistedState();

    m_savedAgainShown = new QTimer(this);
    m_savedAgainShown->setSingleShot(true);
    m_savedAgainShown->setInterval(savedAgainShownMs);
    connect(m_savedAgainShown, &QTimer::timeout, this, [this] {
        if (m_saveMessage == savedAgainMessage)
            setSaveMessage(QString());
    });
    m_platform.defaults->setSaveStateHandler([self = QPointer<NyroStore>(this)] {
        if (self)
            self->followSaveState();
    });
    followSaveState();

    // What the loaded settings and the folders say right away, not at the first routine tick.
    applyAppearance();
    refreshDownloads();
    if (m_platform.eventStore) {
        // Calendars that change by themselves are read again at once, many changes in a row once.
        m_platform.eventStore->setChangeHandler([self = QPointer<NyroStore>(this)] {
            if (self && !self->m_calendarReloadQueued) {
                self->m_calendarReloadQueued = true;
                QTimer::singleShot(0, self, [self] {
                    self->m_calendarReloadQueued = false;
                    self->loadCalendar();
                });
            }
        });
        m_platform.eventStore->setFailureHandler([self = QPointer<NyroStore>(this)](const QString &reason) {
            if (self)
                self->setCalendarMessage(QStringLiteral("Couldn't save the event: ") + reason);
        });
    }
    loadCalendar();

    // The timer is a child of the store, so a released store takes its routine work with it.
    m_routine = new QTimer(this);
    m_routine->setInterval(std::chrono::milliseconds(qRound(routineInterval * 1000)));
    m_routine->setTimerType(Qt::CoarseTimer);
    connect(m_routine, &QTimer::timeout, this, &NyroStore::tick);
    m_routine->start();
}

NyroStore::~NyroStore()
{
    // The last write may still fail; no one is left to tell.
    m_platform.defaults->setSaveStateHandler({});
    flushPendingWrites();
}

void NyroStore::followSaveState()
{
    if (m_platform.defaults->saveFailing()) {
        m_savedAgainShown->stop();
        setSaveMessage(saveFailingMessage);
    } else if (m_saveMessage == saveFailingMessage) {
        setSaveMessage(savedAgainMessage);
        m_savedAgainShown->start();
    }
}

void NyroStore::setSaveMessage(const QString &message)
{
    if (message == m_saveMessage)
        return;
    m_saveMessage = message;
    emit saveMessageChanged();
    emit stateChanged();
}

// The note goes first: it only reaches the defaults in saveNote(), so flushing before that would
// leave the last typing out.
void NyroStore::flushPendingWrites()
{
    if (m_noteSave->isActive())
        saveNote();
    if (m_platform.defaults)
        m_platform.defaults->flush();
}

// The fallback is in UTC, so code that needs the local day converts first, as the constructor does
// for the start of the calendar.
QDateTime NyroStore::now() const
{
    return m_platform.clock ? m_platform.clock->now() : QDateTime::currentDateTimeUtc();
}

void NyroStore::loadPersistedState()
{
    NyroDefaults *defaults = m_platform.defaults.get();
    Q_ASSERT(defaults);

    // A list that is no list at all stays in the defaults untouched until the next save replaces it. In a
    // list, an entry that cannot be understood is set aside and written back with every save.
    if (const auto data = defaults->data(filesKey)) {
        if (auto files = NyroRecordCoding::decodeFilesLeniently(*data)) {
            files->records.removeIf([](const NyroFile &file) { return isGoneForGood(file.path); });
            m_unreadFiles = files->unread;
            setFiles(files->records);
        }
    }
    if (const auto data = defaults->data(tasksKey)) {
        if (const auto tasks = NyroRecordCoding::decodeTasksLeniently(*data)) {
            m_unreadTasks = tasks->unread;
            setTasks(tasks->records);
        }
    }

    m_note = defaults->string(noteKey).value_or(QString());
    keepNoteAsideUnlessText();
    saveNote();
    setClipboardEnabled(defaults->boolForKey(clipboardKey));
    setUseSystemDoNotDisturb(defaults->boolean(useSystemDoNotDisturbKey).value_or(true));
    setOpenOnHover(defaults->boolean(hoverKey).value_or(true));
    setShowNotchActivity(defaults->boolean(showNotchActivityKey).value_or(true));
    setAppearance(defaults->string(appearanceKey).value_or(QStringLiteral("Automatic")));
    // Read without writing back, like the players list below.
    m_showOn = validShowOn(defaults->string(showOnKey).value_or(showOnPrimary));
    m_showOverFullScreen = defaults->boolean(overFullScreenKey).value_or(false);
    m_overTopBar = defaults->boolean(overTopBarKey).value_or(false);
    m_useXWayland = defaults->boolean(useXWaylandKey).value_or(false);

    QString language = defaults->string(languageKey).value_or(NyroLanguage::automatic);
    if (language != NyroLanguage::automatic && !NyroLanguage::codes().contains(language))
        language = NyroLanguage::automatic;
    setLanguageSelection(language);

    // A width typed into the settings file by hand counts only within what the settings offer: outside
    // that the notch would be a sliver or cover half the menu bar.
    const auto width = defaults->integer(compactWidthKey);
    setCompactWidth(width && *width >= minimumCompactWidth && *width <= maximumCompactWidth ? int(*width)
                                                                                            : defaultCompactWidth);

    // The close delay is a setting like the others, so it outlives the run that chose it.
    std::optional<double> delay;
    if (const auto stored = defaults->object(secondsSinceHoverKey)) {
        if (const double *value = std::get_if<double>(&*stored))
            delay = *value;
        else if (const qint64 *whole = std::get_if<qint64>(&*stored))
            delay = double(*whole);
    }
    if (delay && !(*delay >= shortestCloseDelay && *delay <= longestCloseDelay))
        delay.reset();
    if (delay)
        m_secondsSinceHover = *delay;

    // Entries of another kind than text are passed over; a value that is no list at all is absent.
    QStringList ignored;
    if (const auto data = defaults->data(ignoredPlayersKey)) {
        const QJsonDocument document = QJsonDocument::fromJson(*data);
        for (const QJsonValue &entry : document.array()) {
            if (entry.isString())
                ignored.append(entry.toString());
        }
    }
    // Read without writing back: a hand-written list stays as the person wrote it until they change it.
    m_ignoredPlayers = tidyPlayerNames(ignored);
    if (m_media)
        m_media->setIgnoredPlayers(m_ignoredPlayers);

    // An absent list means the prefilled one; an empty list is the person's choice.
    if (const auto data = defaults->data(clipboardNeverFromKey)) {
        QStringList names;
        const QJsonDocument document = QJsonDocument::fromJson(*data);
        for (const QJsonValue &entry : document.array()) {
            if (entry.isString())
                names.append(entry.toString());
        }
        if (document.isArray())
            m_clipboardNeverFrom = tidyPlayerNames(names);
    }
    loadPinnedClipboard();

    if (const auto data = defaults->data(hiddenCalendarsKey)) {
        for (const QJsonValue &entry : QJsonDocument::fromJson(*data).array()) {
            if (entry.isString() && !entry.toString().isEmpty() && !m_hiddenCalendars.contains(entry.toString()))
                m_hiddenCalendars.append(entry.toString());
        }
    }

    loadFiredAlarms();

    m_startAtLogin = m_platform.loginItem && m_platform.loginItem->isEnabled();
    changeLoginState();
}

// --- Presentation

void NyroStore::setExpanded(bool value)
{
    m_expanded = value;
    // The panel closing is a natural moment to save the note typed in it.
    if (!value && m_noteSave->isActive())
        saveNote();
    // Direct listeners run inside this emit, the media pacing among them, so they finish before
    // the reminders are dismissed below.
    emit expandedChanged();
    emit stateChanged();
    // Opened, the panel has shown the person what the reminders said.
    if (value)
        dismissReminders();
}
// These setters change memory only: nothing goes to the defaults, so the values start afresh with
// each run.
NYRO_PLAIN_SETTER(bool, m_preview, setPreview, previewChanged)
NYRO_PLAIN_SETTER(bool, m_pinned, setPinned, pinnedChanged)
NYRO_PLAIN_SETTER(const QString &, m_taskDraft, setTaskDraft, taskDraftChanged)
NYRO_PLAIN_SETTER(const std::optional<NyroEventDraft> &, m_eventDraft, setEventDraft, eventDraftChanged)
NYRO_PLAIN_SETTER(bool, m_isReceivingFiles, setIsReceivingFiles, isReceivingFilesChanged)
NYRO_PLAIN_SETTER(bool, m_isSendingFiles, setIsSendingFiles, isSendingFilesChanged)
NYRO_PLAIN_SETTER(NyroTab, m_selectedTab, setSelectedTab, selectedTabChanged)

void NyroStore::showTab(NyroTab tab)
{
    // The tab is chosen before the panel opens, so whoever reacts to expandedChanged() already
    // finds the right one.
    setSelectedTab(tab);
    setPreview(false);
    setExpanded(true);
}

// An open panel already shows more than the preview, so the request is dropped then.
void NyroStore::showPreview()
{
    if (m_expanded)
        return;
    setPreview(true);
}

// Closing goes through setExpanded(false), so a pending note is saved even when only the preview
// was showing.
void NyroStore::dismissPanel()
{
    setPreview(false);
    setExpanded(false);
}

// --- Shelf, note, to-dos, clipboard, downloads

void NyroStore::setFiles(const QList<NyroFile> &files)
{
    m_files = files;
    saveFiles();
    emit filesChanged();
    emit stateChanged();
}

// With keystrokes at 0, 200 and 400 ms, one save runs at about 600 ms and writes the text as it is
// then. A keystroke at 700 ms starts the next wait.
void NyroStore::setNote(const QString &note)
{
    m_note = note;
    // Not restarted by each keystroke, so steady typing is still saved every moment or so.
    if (!m_noteSave->isActive())
        m_noteSave->start();
    emit noteChanged();
    emit stateChanged();
}

// The member is assigned first because saveTasks() encodes m_tasks and takes no list of its own.
void NyroStore::setTasks(const QList<NyroTask> &tasks)
{
    m_tasks = tasks;
    saveTasks();
    emit tasksChanged();
    emit stateChanged();
}

bool NyroStore::isGoneForGood(const QString &path)
{
    if (NyroLocalFile::exists(path))
        return false;
    // Its folder is there and the file is not: deleted or moved. A folder missing too is a drive not
    // mounted yet (or a share not connected): the entry waits, shown missing, as a file deleted later is.
    const QString folder = QFileInfo(path).absolutePath();
    return NyroLocalFile::exists(folder);
}

void NyroStore::keepNoteAsideUnlessText()
{
    NyroDefaults *defaults = m_platform.defaults.get();
    const std::optional<NyroDefaultsValue> stored = defaults->object(noteKey);
    if (!stored || defaults->string(noteKey))
        return; // absent, or text (a number reads as its digits)
    // Edited by hand into a list, a number or a switch: the note starts empty, and the value is kept
    // beside it for the person, never overwritten, as an unreadable settings file is.
    QString aside = noteKey + QStringLiteral(".unreadable");
    for (int n = 2; defaults->object(aside) || defaults->hasUnknown(aside); ++n)
        aside = noteKey + QStringLiteral(".unreadable-%1").arg(n);
    defaults->setObject(aside, *stored);
    qWarning().noquote() << QStringLiteral("NYRO: the note in the settings file is not text; kept as %1").arg(aside);
}

NYRO_PLAIN_SETTER(const QList<NyroClipboardItem> &, m_clipboardItems, setClipboardItems, clipboardItemsChanged)

void NyroStore::setClipboardEnabled(bool value)
{
    m_clipboardEnabled = value;
    m_platform.defaults->setBool(clipboardKey, value);
    emit clipboardEnabledChanged();
    emit stateChanged();
}

NYRO_PLAIN_SETTER(const QList<NyroDownload> &, m_downloads, setDownloads, downloadsChanged)

void NyroStore::saveFiles()
{
    m_platform.defaults->setData(filesKey, NyroRecordCoding::encodeFiles(m_files, m_unreadFiles));
}

void NyroStore::saveTasks()
{
    m_platform.defaults->setData(tasksKey, NyroRecordCoding::encodeTasks(m_tasks, m_unreadTasks));
}

void NyroStore::saveNote()
{
    // When called early, this cancels the waiting save and makes isActive() false, so the closing
    // panel or a flush does not write the same note again.
    m_noteSave->stop();
    m_platform.defaults->setString(noteKey, m_note);
}

// --- Calendar

NYRO_PLAIN_SETTER(const QList<NyroEvent> &, m_calendarEvents, setCalendarEvents, calendarEventsChanged)
NYRO_PLAIN_SETTER(const QDateTime &, m_calendarVisibleStart, setCalendarVisibleStartValue, calendarVisibleStartChanged)
NYRO_PLAIN_SETTER(bool, m_calendarPermission, setCalendarPermission, calendarPermissionChanged)
NYRO_PLAIN_SETTER(const QString &, m_calendarMessage, setCalendarMessage, calendarMessageChanged)

// --- Focus

NYRO_PLAIN_SETTER(bool, m_isTimerRunning, setIsTimerRunning, isTimerRunningChanged)
NYRO_PLAIN_SETTER(int, m_secondsRemaining, setSecondsRemaining, secondsRemainingChanged)
NYRO_PLAIN_SETTER(bool, m_timerFinished, setTimerFinished, timerFinishedChanged)
NYRO_PLAIN_SETTER(const QString &, m_systemFocusMessage, setSystemFocusMessage, systemFocusMessageChanged)
NYRO_PLAIN_SETTER(bool, m_systemFocusIsConnected, setSystemFocusIsConnected, systemFocusIsConnectedChanged)
NYRO_PLAIN_SETTER(bool, m_systemFocusCheckingSetup, setSystemFocusCheckingSetup, systemFocusCheckingSetupChanged)
NYRO_PLAIN_SETTER(bool, m_systemFocusSetupChecked, setSystemFocusSetupChecked, systemFocusSetupCheckedChanged)
NYRO_PLAIN_SETTER(bool, m_systemFocusOnAvailable, setSystemFocusOnAvailable, systemFocusOnAvailableChanged)
NYRO_PLAIN_SETTER(bool, m_systemFocusOffAvailable, setSystemFocusOffAvailable, systemFocusOffAvailableChanged)
NYRO_PLAIN_SETTER(const std::optional<QString> &, m_systemFocusSetupError, setSystemFocusSetupError,
                  systemFocusSetupErrorChanged)

void NyroStore::setSessionLength(int minutes)
{
    m_sessionLength = minutes;
    // While no session runs, the display follows the chosen length: 25 minutes gives 1500 seconds.
    // A running countdown keeps its remaining time.
    if (!m_isTimerRunning)
        setSecondsRemaining(minutes * 60);
    emit sessionLengthChanged();
    emit stateChanged();
}

// Takes effect in the middle of a session, for the time that remains. During loading no timer
// runs, so only the value is stored.
void NyroStore::setUseSystemDoNotDisturb(bool value)
{
    m_useSystemDoNotDisturb = value;
    m_platform.defaults->setBool(useSystemDoNotDisturbKey, value);
    if (m_isTimerRunning) {
        if (value)
            enableSystemFocusForRemainingTime();
        else
            disableSystemFocus();
    }
    emit useSystemDoNotDisturbChanged();
    emit stateChanged();
}

// --- Settings and geometry

void NyroStore::setOpenOnHover(bool value)
{
    m_openOnHover = value;
    m_platform.defaults->setBool(hoverKey, value);
    emit openOnHoverChanged();
    emit stateChanged();
}

void NyroStore::setShowNotchActivity(bool value)
{
    m_showNotchActivity = value;
    m_platform.defaults->setBool(showNotchActivityKey, value);
    emit showNotchActivityChanged();
    emit stateChanged();
}

// Accepts "pointer" and "monitor:" followed by at least one character. "monitor:HDMI-1" is kept,
// "monitor:" alone becomes "primary". Whether such a monitor is connected is not checked here.
QString NyroStore::validShowOn(const QString &showOn)
{
    if (showOn == showOnPointer || (showOn.startsWith(showOnMonitorPrefix) && showOn.size() > showOnMonitorPrefix.size()))
        return showOn;
    return showOnPrimary;
}

// Saves before comparing, because loading does not write back: a stored "left" reads as "primary",
// and choosing "primary" then corrects the stored text without emitting a signal.
void NyroStore::setShowOn(const QString &showOn)
{
    const QString valid = validShowOn(showOn);
    m_platform.defaults->setString(showOnKey, valid);
    if (valid == m_showOn)
        return;
    m_showOn = valid;
    emit showOnChanged();
    emit stateChanged();
}

// An equal value is still saved, which turns a default that was merely assumed into a stored
// choice, but it emits nothing. The next two setters follow the same pattern.
void NyroStore::setShowOverFullScreen(bool value)
{
    m_platform.defaults->setBool(overFullScreenKey, value);
    if (value == m_showOverFullScreen)
        return;
    m_showOverFullScreen = value;
    emit showOverFullScreenChanged();
    emit stateChanged();
}

void NyroStore::setUseXWayland(bool value)
{
    m_platform.defaults->setBool(useXWaylandKey, value);
    if (value == m_useXWayland)
        return;
    m_useXWayland = value;
    emit useXWaylandChanged();
    emit stateChanged();
}

void NyroStore::setOverTopBar(bool value)
{
    m_platform.defaults->setBool(overTopBarKey, value);
    if (value == m_overTopBar)
        return;
    m_overTopBar = value;
    emit overTopBarChanged();
    emit stateChanged();
}

void NyroStore::setAppearance(const QString &appearance)
{
    m_appearance = appearance;
    m_platform.defaults->setString(appearanceKey, appearance);
    applyAppearance();
    emit appearanceChanged();
    emit stateChanged();
}

// The language is switched before the callback and the signals, so text they rebuild comes out in
// the new one. The callback is empty while the constructor loads the settings, hence the check.
void NyroStore::setLanguageSelection(const QString &selection)
{
    m_languageSelection = selection;
    NyroLanguage::setSelection(selection);
    m_platform.defaults->setString(languageKey, selection);
    if (onLanguageChanged)
        onLanguageChanged();
    emit languageSelectionChanged();
    emit stateChanged();
}

// The range is the caller's to keep: a width outside 200 to 340 is used and saved, but gives way
// to 240 at the next load.
void NyroStore::setCompactWidth(int width)
{
    m_compactWidth = width;
    m_platform.defaults->setInteger(compactWidthKey, width);
    emit compactWidthChanged();
    emit stateChanged();
}

// The value asked for is kept even if the system refuses it; the next start reads the real state
// again.
void NyroStore::setStartAtLogin(bool value)
{
    m_startAtLogin = value;
    changeLoginState();
    emit startAtLoginChanged();
    emit stateChanged();
}

// Not limited here either; a stored delay outside 0.2 to 2.0 seconds is passed over at the next
// load.
void NyroStore::setSecondsSinceHover(double seconds)
{
    m_secondsSinceHover = seconds;
    m_platform.defaults->setDouble(secondsSinceHoverKey, seconds);
    emit secondsSinceHoverChanged();
    emit stateChanged();
}
NYRO_PLAIN_SETTER(const std::optional<QSizeF> &, m_nativeNotchSize, setNativeNotchSize, nativeNotchSizeChanged)

void NyroStore::applyAppearance()
{
    if (m_platform.appearance)
        m_platform.appearance->apply(m_appearance);
}

void NyroStore::changeLoginState()
{
    if (!m_platform.loginItem)
        return;
    // A returned value is the error text; an empty optional means success.
    if (const auto error = m_platform.loginItem->setEnabled(m_startAtLogin))
        qWarning().noquote() << QStringLiteral("NYRO: login item setting failed: %1").arg(*error);
}

// --- Derived values

QSizeF NyroStore::compactSize() const
{
    if (!m_nativeNotchSize)
        return QSizeF(m_compactWidth, 40);
    // Room for one wing on each side, only while there is something to show: a native notch 180
    // wide becomes 180 + 2 * 94 = 368.
    const double wings = notchActivities().isEmpty() ? 0 : 2 * notchStatusWingWidth;
    return QSizeF(m_nativeNotchSize->width() + wings, m_nativeNotchSize->height());
}

// The order of the checks is the order of the result, reminders first and calendar last. An empty
// result also removes the wings in compactSize().
QList<NotchActivity> NyroStore::notchActivities() const
{
    QList<NotchActivity> result;
    if (!m_showNotchActivity)
        return result;
    // A reminder is the most pressing thing to show.
    if (!m_reminders.isEmpty()) {
        // Rounds up to whole minutes, so the time left is never understated: 61 seconds give 2, 60
        // give 1. An event that has started gives 0.
        const qint64 seconds = now().secsTo(m_reminders.first().start);
        result.append(NotchActivity::reminder(seconds <= 0 ? 0 : int((seconds + 59) / 60), m_reminders.first().name));
    }
    if (m_media && m_media->hasTrack())
        result.append(NotchActivity::music());
    if (m_isTimerRunning)
        result.append(NotchActivity::focus());
    const auto partial = std::count_if(m_downloads.cbegin(), m_downloads.cend(),
                                       [](const NyroDownload &d) { return d.isPartial; });
    if (partial > 0)
        result.append(NotchActivity::downloads(int(partial)));
    if (!m_files.isEmpty())
        result.append(NotchActivity::shelf(int(m_files.size())));
    const auto open = std::count_if(m_tasks.cbegin(), m_tasks.cend(), [](const NyroTask &t) { return !t.done; });
    if (open > 0)
        result.append(NotchActivity::tasks(int(open)));
    if (!m_upcomingEvents.isEmpty()) {
        const QDateTime start = now();
        // The hour includes its start and not its end: at 10:00, an event at 10:00 counts and one
        // at 11:00 does not. Events already under way and all-day events are left out.
        const QDateTime end = start.addSecs(3600);
        const auto soon = std::count_if(m_upcomingEvents.cbegin(), m_upcomingEvents.cend(), [&](const NyroEvent &e) {
            return !e.isAllDay && e.start >= start && e.start < end;
        });
        if (soon > 0)
            result.append(NotchActivity::calendar(int(soon)));
    }
    return result;
}

bool NyroStore::reduceMotion() const { return m_platform.motion && m_platform.motion->reduced(); }

// An explicit choice wins over the system. Any other text counts as automatic, and without an
// appearance service the answer is dark.
bool NyroStore::isLight() const
{
    if (m_appearance == u"Light")
        return true;
    if (m_appearance == u"Dark")
        return false;
    return m_platform.appearance && m_platform.appearance->systemIsLight();
}
