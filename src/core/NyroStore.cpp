#include "core/NyroStore.h"

#include "core/nowplaying/MediaService.h"
#include "core/NyroLanguage.h"
#include "platform/NyroAppearance.h"
#include "platform/NyroClock.h"
#include "platform/NyroDefaults.h"
#include "platform/NyroLoginItem.h"
#include "platform/NyroMotionPreference.h"
#include "platform/NyroPasteboard.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>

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
    // 1. Initial values, owned services, the pasteboard generation and scan times.
    m_calendarVisibleStart = QDateTime(now().toLocalTime().date(), QTime(0, 0));
    m_media = new MediaService(m_platform, this);
    connect(m_media, &MediaService::changed, this, &NyroStore::stateChanged);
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

    // 2.-11.
    loadPersistedState();

    // 12.
    applyAppearance();
    refreshDownloads();
    refreshCalendar();

    // 13. The timer is a child of the store, so a released store takes its routine work with it.
    m_routine = new QTimer(this);
    m_routine->setInterval(std::chrono::milliseconds(qRound(routineInterval * 1000)));
    m_routine->setTimerType(Qt::CoarseTimer);
    connect(m_routine, &QTimer::timeout, this, &NyroStore::tick);
    m_routine->start();
}

NyroStore::~NyroStore() = default;

QDateTime NyroStore::now() const
{
    return m_platform.clock ? m_platform.clock->now() : QDateTime::currentDateTimeUtc();
}

void NyroStore::loadPersistedState()
{
    NyroDefaults *defaults = m_platform.defaults.get();
    Q_ASSERT(defaults);

    // Lists that fail to decode stay in the defaults untouched until the next save replaces them.
    if (const auto data = defaults->data(filesKey)) {
        if (auto files = NyroRecordCoding::decodeFiles(*data)) {
            files->removeIf([](const NyroFile &file) { return !QFileInfo::exists(file.path); });
            setFiles(*files);
        }
    }
    if (const auto data = defaults->data(tasksKey)) {
        if (const auto tasks = NyroRecordCoding::decodeTasks(*data))
            setTasks(*tasks);
    }

    setNote(defaults->string(noteKey).value_or(QString()));
    setClipboardEnabled(defaults->boolForKey(clipboardKey));
    setUseSystemDoNotDisturb(defaults->boolean(useSystemDoNotDisturbKey).value_or(true));
    setOpenOnHover(defaults->boolean(hoverKey).value_or(true));
    setShowNotchActivity(defaults->boolean(showNotchActivityKey).value_or(true));
    setAppearance(defaults->string(appearanceKey).value_or(QStringLiteral("Automatic")));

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

    m_startAtLogin = m_platform.loginItem && m_platform.loginItem->isEnabled();
    changeLoginState();
}

// --- Presentation

NYRO_PLAIN_SETTER(bool, m_expanded, setExpanded, expandedChanged)
NYRO_PLAIN_SETTER(bool, m_preview, setPreview, previewChanged)
NYRO_PLAIN_SETTER(bool, m_pinned, setPinned, pinnedChanged)
NYRO_PLAIN_SETTER(bool, m_isReceivingFiles, setIsReceivingFiles, isReceivingFilesChanged)
NYRO_PLAIN_SETTER(bool, m_isSendingFiles, setIsSendingFiles, isSendingFilesChanged)
NYRO_PLAIN_SETTER(NyroTab, m_selectedTab, setSelectedTab, selectedTabChanged)

void NyroStore::showTab(NyroTab tab)
{
    setSelectedTab(tab);
    setPreview(false);
    setExpanded(true);
}

void NyroStore::showPreview()
{
    if (m_expanded)
        return;
    setPreview(true);
}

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

void NyroStore::setNote(const QString &note)
{
    m_note = note;
    m_platform.defaults->setString(noteKey, note);
    emit noteChanged();
    emit stateChanged();
}

void NyroStore::setTasks(const QList<NyroTask> &tasks)
{
    m_tasks = tasks;
    saveTasks();
    emit tasksChanged();
    emit stateChanged();
}

NYRO_PLAIN_SETTER(const QStringList &, m_clipboardItems, setClipboardItems, clipboardItemsChanged)

void NyroStore::setClipboardEnabled(bool value)
{
    m_clipboardEnabled = value;
    m_platform.defaults->setBool(clipboardKey, value);
    emit clipboardEnabledChanged();
    emit stateChanged();
}

NYRO_PLAIN_SETTER(const QList<NyroDownload> &, m_downloads, setDownloads, downloadsChanged)

void NyroStore::saveFiles() { m_platform.defaults->setData(filesKey, NyroRecordCoding::encodeFiles(m_files)); }

void NyroStore::saveTasks() { m_platform.defaults->setData(tasksKey, NyroRecordCoding::encodeTasks(m_tasks)); }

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
    if (!m_isTimerRunning)
        setSecondsRemaining(minutes * 60);
    emit sessionLengthChanged();
    emit stateChanged();
}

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

void NyroStore::setAppearance(const QString &appearance)
{
    m_appearance = appearance;
    m_platform.defaults->setString(appearanceKey, appearance);
    applyAppearance();
    emit appearanceChanged();
    emit stateChanged();
}

void NyroStore::setLanguageSelection(const QString &selection)
{
    m_languageSelection = selection;
    m_platform.defaults->setString(languageKey, selection);
    if (onLanguageChanged)
        onLanguageChanged();
    emit languageSelectionChanged();
    emit stateChanged();
}

void NyroStore::setCompactWidth(int width)
{
    m_compactWidth = width;
    m_platform.defaults->setInteger(compactWidthKey, width);
    emit compactWidthChanged();
    emit stateChanged();
}

void NyroStore::setStartAtLogin(bool value)
{
    m_startAtLogin = value;
    changeLoginState();
    emit startAtLoginChanged();
    emit stateChanged();
}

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
    if (const auto error = m_platform.loginItem->setEnabled(m_startAtLogin))
        qWarning().noquote() << QStringLiteral("NYRO: login item setting failed: %1").arg(*error);
}

// --- Derived values

QSizeF NyroStore::compactSize() const
{
    if (!m_nativeNotchSize)
        return QSizeF(m_compactWidth, 40);
    const double wings = notchActivities().isEmpty() ? 0 : 2 * notchStatusWingWidth;
    return QSizeF(m_nativeNotchSize->width() + wings, m_nativeNotchSize->height());
}

QList<NotchActivity> NyroStore::notchActivities() const
{
    QList<NotchActivity> result;
    if (!m_showNotchActivity)
        return result;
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
    if (!m_calendarEvents.isEmpty()) {
        const QDateTime start = now();
        const QDateTime end = start.addSecs(3600);
        const auto soon = std::count_if(m_calendarEvents.cbegin(), m_calendarEvents.cend(), [&](const NyroEvent &e) {
            return !e.isAllDay && e.start >= start && e.start < end;
        });
        if (soon > 0)
            result.append(NotchActivity::calendar(int(soon)));
    }
    return result;
}

bool NyroStore::reduceMotion() const { return m_platform.motion && m_platform.motion->reduced(); }

bool NyroStore::isLight() const
{
    if (m_appearance == u"Light")
        return true;
    if (m_appearance == u"Dark")
        return false;
    return m_platform.appearance && m_platform.appearance->systemIsLight();
}
