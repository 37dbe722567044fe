#pragma once

#include "core/NyroRecords.h"
#include "platform/NyroEventStore.h"
#include "platform/NyroPasteboard.h"
#include "platform/NyroPlatform.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class MediaService;

// The new-event form as it was left: the day it is for, the title, time of day and length in minutes.
struct NyroEventDraft {
    QDate day;
    QString title;
    QTime time;
    int duration = 60;
    QString calendar; // the calendar picked for it; empty for the default
    bool operator==(const NyroEventDraft &) const = default;
};

// The one model of Nyro. Views read its properties and call its operations; the window controller
// turns its presentation flags into window frames. Main thread only.
//
// Every setter runs its change effect on every assignment, equal values included, then emits the
// property's signal and stateChanged().
class NyroStore : public QObject {
    Q_OBJECT

    // Presentation
    Q_PROPERTY(bool expanded READ expanded WRITE setExpanded NOTIFY expandedChanged)
    Q_PROPERTY(bool preview READ preview WRITE setPreview NOTIFY previewChanged)
    Q_PROPERTY(bool pinned READ pinned WRITE setPinned NOTIFY pinnedChanged)
    Q_PROPERTY(bool isReceivingFiles READ isReceivingFiles WRITE setIsReceivingFiles NOTIFY isReceivingFilesChanged)
    Q_PROPERTY(bool isSendingFiles READ isSendingFiles WRITE setIsSendingFiles NOTIFY isSendingFilesChanged)
    // Tools
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY noteChanged)
    Q_PROPERTY(QList<NyroClipboardItem> clipboardItems READ clipboardItems WRITE setClipboardItems NOTIFY clipboardItemsChanged)
    Q_PROPERTY(QStringList clipboardNeverFrom READ clipboardNeverFrom WRITE setClipboardNeverFrom NOTIFY clipboardNeverFromChanged)
    Q_PROPERTY(bool clipboardEnabled READ clipboardEnabled WRITE setClipboardEnabled NOTIFY clipboardEnabledChanged)
    // Calendar
    Q_PROPERTY(QDateTime calendarVisibleStart READ calendarVisibleStart WRITE setCalendarVisibleStartValue NOTIFY calendarVisibleStartChanged)
    Q_PROPERTY(bool calendarPermission READ calendarPermission WRITE setCalendarPermission NOTIFY calendarPermissionChanged)
    Q_PROPERTY(QString calendarMessage READ calendarMessage WRITE setCalendarMessage NOTIFY calendarMessageChanged)
    // Focus
    Q_PROPERTY(bool isTimerRunning READ isTimerRunning WRITE setIsTimerRunning NOTIFY isTimerRunningChanged)
    Q_PROPERTY(int secondsRemaining READ secondsRemaining WRITE setSecondsRemaining NOTIFY secondsRemainingChanged)
    Q_PROPERTY(int sessionLength READ sessionLength WRITE setSessionLength NOTIFY sessionLengthChanged)
    Q_PROPERTY(bool timerFinished READ timerFinished WRITE setTimerFinished NOTIFY timerFinishedChanged)
    Q_PROPERTY(bool useSystemDoNotDisturb READ useSystemDoNotDisturb WRITE setUseSystemDoNotDisturb NOTIFY useSystemDoNotDisturbChanged)
    Q_PROPERTY(QString systemFocusMessage READ systemFocusMessage WRITE setSystemFocusMessage NOTIFY systemFocusMessageChanged)
    Q_PROPERTY(bool systemFocusIsConnected READ systemFocusIsConnected WRITE setSystemFocusIsConnected NOTIFY systemFocusIsConnectedChanged)
    Q_PROPERTY(bool systemFocusCheckingSetup READ systemFocusCheckingSetup WRITE setSystemFocusCheckingSetup NOTIFY systemFocusCheckingSetupChanged)
    Q_PROPERTY(bool systemFocusSetupChecked READ systemFocusSetupChecked WRITE setSystemFocusSetupChecked NOTIFY systemFocusSetupCheckedChanged)
    Q_PROPERTY(bool systemFocusOnAvailable READ systemFocusOnAvailable WRITE setSystemFocusOnAvailable NOTIFY systemFocusOnAvailableChanged)
    Q_PROPERTY(bool systemFocusOffAvailable READ systemFocusOffAvailable WRITE setSystemFocusOffAvailable NOTIFY systemFocusOffAvailableChanged)
    // Settings and geometry
    Q_PROPERTY(bool openOnHover READ openOnHover WRITE setOpenOnHover NOTIFY openOnHoverChanged)
    Q_PROPERTY(bool showNotchActivity READ showNotchActivity WRITE setShowNotchActivity NOTIFY showNotchActivityChanged)
    Q_PROPERTY(QString appearance READ appearance WRITE setAppearance NOTIFY appearanceChanged)
    Q_PROPERTY(QString languageSelection READ languageSelection WRITE setLanguageSelection NOTIFY languageSelectionChanged)
    Q_PROPERTY(int compactWidth READ compactWidth WRITE setCompactWidth NOTIFY compactWidthChanged)
    Q_PROPERTY(bool startAtLogin READ startAtLogin WRITE setStartAtLogin NOTIFY startAtLoginChanged)
    Q_PROPERTY(double secondsSinceHover READ secondsSinceHover WRITE setSecondsSinceHover NOTIFY secondsSinceHoverChanged)
    Q_PROPERTY(QStringList ignoredPlayers READ ignoredPlayers WRITE setIgnoredPlayers NOTIFY ignoredPlayersChanged)
    Q_PROPERTY(QString showOn READ showOn WRITE setShowOn NOTIFY showOnChanged)

public:
    // The imitated notch's width, as the settings offer it.
    static constexpr int minimumCompactWidth = 200;
    static constexpr int maximumCompactWidth = 340;
    static constexpr int defaultCompactWidth = 240;

    // Persisted keys.
    static inline const QString filesKey = QStringLiteral("nyro.files");
    static inline const QString tasksKey = QStringLiteral("nyro.tasks");
    static inline const QString noteKey = QStringLiteral("nyro.note");
    static inline const QString clipboardKey = QStringLiteral("nyro.clipboard");
    static inline const QString useSystemDoNotDisturbKey = QStringLiteral("nyro.useSystemDoNotDisturb");
    static inline const QString hoverKey = QStringLiteral("nyro.hover");
    static inline const QString showNotchActivityKey = QStringLiteral("nyro.showNotchActivity");
    static inline const QString appearanceKey = QStringLiteral("nyro.appearance");
    static inline const QString languageKey = QStringLiteral("nyro.language");
    static inline const QString compactWidthKey = QStringLiteral("nyro.compactWidth");
    static inline const QString secondsSinceHoverKey = QStringLiteral("nyro.secondsSinceHover");

    // The close delay the settings offer; a stored value outside it falls back to the default.
    static constexpr double shortestCloseDelay = 0.2;
    static constexpr double longestCloseDelay = 2.0;
    static constexpr double defaultCloseDelay = 0.42;

    static inline const QString ignoredPlayersKey = QStringLiteral("nyro.ignoredPlayers");
    static inline const QString clipboardNeverFromKey = QStringLiteral("nyro.clipboardNeverFrom");
    static inline const QString hiddenCalendarsKey = QStringLiteral("nyro.hiddenCalendars");
    // Minutes before the start at which events without reminders of their own remind; 0 is off.
    static inline const QString defaultReminderKey = QStringLiteral("nyro.defaultReminder");
    static inline const QList<int> defaultReminderChoices = {0, 5, 10, 15};
    // Reminders that went off, so that none goes off twice across restarts; an entry is dropped
    // firedAlarmsKeptDays after its reminder could last have shown, and at most firedAlarmsKept are kept.
    static inline const QString firedAlarmsKey = QStringLiteral("nyro.firedAlarms");
    static constexpr int firedAlarmsKeptDays = 8;
    static constexpr int firedAlarmsKept = 200;
    // A reminder that goes off at or after its event's start is shown this long (at most to the end).
    static constexpr int startedReminderSeconds = 600;
    static inline const QString clipboardPinnedKey = QStringLiteral("nyro.clipboardPinned");
    // Password managers that do not mark their copies, by window class, until the person says otherwise.
    static inline const QStringList defaultClipboardNeverFrom = {QStringLiteral("KeePassXC"), QStringLiteral("Bitwarden"),
                                                                 QStringLiteral("1Password"), QStringLiteral("Seahorse")};

    // The monitor the panel sits on: the primary one, the one with the pointer, or one by name
    // ("monitor:" and the name the desktop gives it, as "monitor:HDMI-1").
    static inline const QString showOnKey = QStringLiteral("nyro.showOn");
    static inline const QString showOnPrimary = QStringLiteral("primary");
    static inline const QString showOnPointer = QStringLiteral("pointer");
    static inline const QString showOnMonitorPrefix = QStringLiteral("monitor:");
    static inline const QString overFullScreenKey = QStringLiteral("nyro.showOverFullScreen");
    static inline const QString overTopBarKey = QStringLiteral("nyro.overTopBar");
    // Read again at the next start, before the display is chosen.
    static inline const QString useXWaylandKey = QStringLiteral("nyro.useXWayland");

    // Limits of the routine work.
    static constexpr double routineInterval = 0.75;
    static constexpr int longestClipboardText = 19999;
    static constexpr int clipboardHistoryLength = 30;
    static constexpr qsizetype largestClipboardImage = 16 * 1024 * 1024;
    // What the history may hold in memory; the oldest unpinned images leave first beyond it.
    static constexpr qsizetype clipboardMemoryLimit = 64 * 1024 * 1024;
    // The longest side of an image row's thumbnail, in points.
    static constexpr int clipboardThumbnailPoints = 44;
    static constexpr double downloadsRescanInterval = 7;
    static constexpr double calendarRescanInterval = 60;
    static constexpr int shortestEventMinutes = 15;
    static constexpr int downloadsListLength = 16;
    static constexpr double notchStatusWingWidth = 94;

    explicit NyroStore(NyroPlatform platform, QObject *parent = nullptr);
    ~NyroStore() override;

    const NyroPlatform &platform() const { return m_platform; }
    // The store's clock; views that show times read it, so that they follow a test's clock too.
    QDateTime now() const;
    MediaService *media() const { return m_media; }

    // --- Presentation
    bool expanded() const { return m_expanded; }
    void setExpanded(bool value);
    bool preview() const { return m_preview; }
    void setPreview(bool value);
    bool pinned() const { return m_pinned; }
    void setPinned(bool value);
    bool isReceivingFiles() const { return m_isReceivingFiles; }
    void setIsReceivingFiles(bool value);
    // True while a file dragged out of the panel is on its way; the panel holds still until it lands.
    bool isSendingFiles() const { return m_isSendingFiles; }
    void setIsSendingFiles(bool value);
    NyroTab selectedTab() const { return m_selectedTab; }
    void setSelectedTab(NyroTab tab);
    bool panelIsVisible() const { return m_preview || m_expanded; }

    void showTab(NyroTab tab);
    void showPreview();
    void dismissPanel();

    // --- Shelf, note, to-dos, clipboard, downloads
    const QList<NyroFile> &files() const { return m_files; }
    void setFiles(const QList<NyroFile> &files);
    QString note() const { return m_note; }
    void setNote(const QString &note);
    const QList<NyroTask> &tasks() const { return m_tasks; }
    void setTasks(const QList<NyroTask> &tasks);
    // Entries of the stored shelf and to-do lists that could not be understood (edited by hand). They
    // are left out of the lists and written back unchanged with every save.
    int skippedListEntries() const { return int(m_unreadFiles.size() + m_unreadTasks.size()); }
    // Typing in the note is saved at most this often; closing the panel, quitting and the end of the
    // session save what is pending at once.
    static constexpr int noteSaveDelayMs = 600;
    // Hands every change still waiting (the note's, the settings file's) to the disk now.
    void flushPendingWrites();
    // What the panel says about saving: nothing while saves work, a sentence while they fail (the
    // changes are then held in memory and tried again), and a short one for a while once they work again.
    QString saveMessage() const { return m_saveMessage; }
    static inline const QString saveFailingMessage =
        QStringLiteral("Your changes can't be saved: the disk may be full. Nyro keeps trying.");
    static inline const QString savedAgainMessage = QStringLiteral("Your changes are saved again.");
    static constexpr int savedAgainShownMs = 8000;
    // Pinned items first, then the others, newest first.
    const QList<NyroClipboardItem> &clipboardItems() const { return m_clipboardItems; }
    void setClipboardItems(const QList<NyroClipboardItem> &items);
    // The texts among them, in order.
    QStringList clipboardTexts() const;
    qsizetype clipboardMemoryUse() const;
    // Window classes whose copies are never captured; kept trimmed, without blanks and repeats.
    QStringList clipboardNeverFrom() const { return m_clipboardNeverFrom; }
    void setClipboardNeverFrom(const QStringList &names);
    bool clipboardEnabled() const { return m_clipboardEnabled; }
    void setClipboardEnabled(bool value);
    const QList<NyroDownload> &downloads() const { return m_downloads; }
    void setDownloads(const QList<NyroDownload> &downloads);
    // What is typed and not yet submitted, in the to-do field and the new-event form. Held in memory
    // only, so it outlives the views when the panel closes; the views clear it when they submit.
    QString taskDraft() const { return m_taskDraft; }
    void setTaskDraft(const QString &text);
    std::optional<NyroEventDraft> eventDraft() const { return m_eventDraft; }
    void setEventDraft(const std::optional<NyroEventDraft> &draft);

    // --- Calendar
    const QList<NyroEvent> &calendarEvents() const { return m_calendarEvents; }
    // Events not yet ended, from now to the end of the seventh day from today, whatever week the
    // Calendar tab shows.
    const QList<NyroEvent> &upcomingEvents() const { return m_upcomingEvents; }
    void setCalendarEvents(const QList<NyroEvent> &events);
    QDateTime calendarVisibleStart() const { return m_calendarVisibleStart; }
    void setCalendarVisibleStartValue(const QDateTime &start);
    bool calendarPermission() const { return m_calendarPermission; }
    void setCalendarPermission(bool value);
    QString calendarMessage() const { return m_calendarMessage; }
    void setCalendarMessage(const QString &message);
    // Every calendar there is, hidden or not, as of the last reload; those hidden are left out of the
    // events and never receive new ones.
    const QList<NyroEventStore::Calendar> &calendarList() const { return m_calendarList; }
    QStringList hiddenCalendars() const { return m_hiddenCalendars; }
    void setCalendarHidden(const QString &identifier, bool hidden);
    int defaultReminder() const { return m_defaultReminder; }
    // One of defaultReminderChoices; anything else is taken as off.
    void setDefaultReminder(int minutes);
    // The reminders showing now, soonest event first.
    const QList<NyroReminder> &reminders() const { return m_reminders; }
    // The person has seen them: they go away (opening the panel does this too).
    void dismissReminders();
    // What a reminder says: "in 10 min · Design review", in the chosen language.
    QString reminderText(const NyroReminder &reminder) const;
    static QString reminderText(int minutes, const QString &name);

    // --- Focus
    bool isTimerRunning() const { return m_isTimerRunning; }
    void setIsTimerRunning(bool value);
    int secondsRemaining() const { return m_secondsRemaining; }
    void setSecondsRemaining(int value);
    int sessionLength() const { return m_sessionLength; }
    void setSessionLength(int minutes);
    bool timerFinished() const { return m_timerFinished; }
    void setTimerFinished(bool value);
    bool useSystemDoNotDisturb() const { return m_useSystemDoNotDisturb; }
    void setUseSystemDoNotDisturb(bool value);
    QString systemFocusMessage() const { return m_systemFocusMessage; }
    void setSystemFocusMessage(const QString &message);
    bool systemFocusIsConnected() const { return m_systemFocusIsConnected; }
    void setSystemFocusIsConnected(bool value);
    bool systemFocusCheckingSetup() const { return m_systemFocusCheckingSetup; }
    void setSystemFocusCheckingSetup(bool value);
    bool systemFocusSetupChecked() const { return m_systemFocusSetupChecked; }
    void setSystemFocusSetupChecked(bool value);
    bool systemFocusOnAvailable() const { return m_systemFocusOnAvailable; }
    void setSystemFocusOnAvailable(bool value);
    bool systemFocusOffAvailable() const { return m_systemFocusOffAvailable; }
    void setSystemFocusOffAvailable(bool value);
    std::optional<QString> systemFocusSetupError() const { return m_systemFocusSetupError; }
    void setSystemFocusSetupError(const std::optional<QString> &error);
    std::optional<QDateTime> timerEnd() const { return m_timerEnd; }
    void setTimerEnd(const std::optional<QDateTime> &end) { m_timerEnd = end; }
    int systemFocusGeneration() const { return m_systemFocusGeneration; }

    // --- Settings and geometry
    bool openOnHover() const { return m_openOnHover; }
    void setOpenOnHover(bool value);
    bool showNotchActivity() const { return m_showNotchActivity; }
    void setShowNotchActivity(bool value);
    QString appearance() const { return m_appearance; }
    QString showOn() const { return m_showOn; }
    // Anything but the three forms reads as the primary monitor.
    void setShowOn(const QString &showOn);
    // Whether the collapsed notch stays over a full-screen window; by default it gets out of the way.
    bool showOverFullScreen() const { return m_showOverFullScreen; }
    void setShowOverFullScreen(bool value);
    // Whether the notch sits over the desktop's top bar; by default it hangs below the bar.
    bool overTopBar() const { return m_overTopBar; }
    void setOverTopBar(bool value);
    // The panel runs through XWayland from the next start even where it could be a native layer surface.
    bool useXWayland() const { return m_useXWayland; }
    void setUseXWayland(bool value);
    void setAppearance(const QString &appearance);
    QString languageSelection() const { return m_languageSelection; }
    void setLanguageSelection(const QString &selection);
    int compactWidth() const { return m_compactWidth; }
    void setCompactWidth(int width);
    bool startAtLogin() const { return m_startAtLogin; }
    void setStartAtLogin(bool value);
    double secondsSinceHover() const { return m_secondsSinceHover; }
    void setSecondsSinceHover(double seconds);
    // Media players never shown or steered, by Identity or bus-name suffix; kept trimmed, without
    // blanks and without repeats (any case).
    QStringList ignoredPlayers() const { return m_ignoredPlayers; }
    void setIgnoredPlayers(const QStringList &names);
    static QStringList tidyPlayerNames(const QStringList &names);
    std::optional<QSizeF> nativeNotchSize() const { return m_nativeNotchSize; }
    void setNativeNotchSize(const std::optional<QSizeF> &size);

    // --- Derived, computed on every read
    QSizeF compactSize() const;
    QList<NotchActivity> notchActivities() const;
    bool isLight() const;
    // The desktop asks for less motion (its accessibility setting); views and the window follow it.
    bool reduceMotion() const;

    // --- Actions set by the application
    std::function<void()> checkForUpdates;
    std::function<void()> onLanguageChanged;

    // --- Feature operations
    // Shelf
    void addFiles(const QStringList &paths);
    void addFilesWithPicker();
    void removeFile(const NyroFile &file);
    // False when the file is no longer there; nothing is opened then.
    bool openFile(const NyroFile &file);
    static bool isMissing(const NyroFile &file);
    // Clipboard
    void copyToClipboard(const QString &text);
    void copyToClipboard(const NyroClipboardItem &item);
    // Empties the history but for its pinned items.
    void resetClipboard();
    // Removes the pinned items too (with their files).
    void removePinnedClipboardItems();
    void setClipboardItemPinned(const QUuid &id, bool pinned);
    // Pinned images live in this folder; none when the platform gives Nyro no data folder.
    QString clipboardImageFolder() const;
    // Notes and to-dos
    void addTask(const QString &title);
    void toggleTask(const QUuid &id);
    void removeTask(const QUuid &id);
    void renameTask(const QUuid &id, const QString &title);
    // Downloads. The folder is listed off the main thread; the result replaces `downloads` when it
    // arrives. A refresh asked for while a listing runs is run once that one is in.
    void refreshDownloads();
    bool isScanningDownloads() const { return m_downloadsScanRunning; }
    // The last listing found no folder to read (removed, or never made); its list is empty meanwhile.
    bool downloadsFolderMissing() const { return m_downloadsFolderMissing; }
    void openDownloads();
    void openDownload(const NyroDownload &download);
    static QString downloadsFolder();
    // Calendar
    // Loads the visible week now, on the calling thread, whatever the calendar; the program itself
    // always goes through loadCalendar(). A load still running elsewhere then loses to this one.
    void refreshCalendar();
    // The same load on a worker thread when the calendar can be read from one (start-up, the minute's
    // reload, the tab shown, a move of the week, a save, a calendar hidden); its result is applied on the
    // main thread unless a later load came first.
    void loadCalendar();
    // No load has answered yet and one is running: the tab shows that it is loading.
    bool isCalendarLoading() const { return m_calendarLoading; }
    void requestCalendar();
    void showCalendarPermissions();
    void setCalendarVisibleStart(const QDateTime &date);
    // Into `calendar` when it names a writable calendar that is shown, else into the default one.
    bool createCalendarEvent(const QString &title, const QDateTime &date, int durationMinutes = 60,
                             const QString &calendar = QString());
    // The calendars a new event can go to (writable and shown), and the one it goes to unless another
    // is picked: the calendar's own choice, or the first of them when that one is hidden.
    QList<NyroEventStore::Calendar> writableCalendars() const;
    std::optional<NyroEventStore::Calendar> defaultCalendarForNewEvents() const;
    // An occurrence's id: its event's identifier, "-", and its start in seconds since 1970.
    static QString calendarEventId(const QString &identifier, const QDateTime &start);
    // Focus
    void startPauseTimer();
    void resetTimer();
    void refreshSystemFocusSetup();
    void openSystemFocusSetup();
    void enableSystemFocusForRemainingTime();
    void disableSystemFocus();

    // One routine-timer firing; public so tests can drive it with their own clock.
    void tick();
    QTimer *routineTimer() const { return m_routine; }
    qint64 clipboardChangeCount() const { return m_clipboardChangeCount; }
    // The clipboard's text has been asked for and not yet arrived.
    bool isReadingClipboard() const { return m_clipboardReadRunning; }
    QDateTime lastDownloadScan() const { return m_lastDownloadScan; }
    QDateTime lastCalendarScan() const { return m_lastCalendarScan; }

signals:
    // A downloads listing has been applied (or found the folder unreadable).
    void downloadsScanFinished();
    void expandedChanged();
    void previewChanged();
    void pinnedChanged();
    void isReceivingFilesChanged();
    void isSendingFilesChanged();
    void selectedTabChanged();
    void filesChanged();
    void noteChanged();
    void tasksChanged();
    void taskDraftChanged();
    void eventDraftChanged();
    void clipboardItemsChanged();
    void clipboardEnabledChanged();
    void clipboardNeverFromChanged();
    void downloadsChanged();
    void calendarEventsChanged();
    void calendarVisibleStartChanged();
    void calendarPermissionChanged();
    void calendarMessageChanged();
    void saveMessageChanged();
    void calendarLoadingChanged();
    void calendarListChanged();
    void defaultReminderChanged();
    void remindersChanged();
    void isTimerRunningChanged();
    void secondsRemainingChanged();
    void sessionLengthChanged();
    void timerFinishedChanged();
    void useSystemDoNotDisturbChanged();
    void systemFocusMessageChanged();
    void systemFocusIsConnectedChanged();
    void systemFocusCheckingSetupChanged();
    void systemFocusSetupCheckedChanged();
    void systemFocusOnAvailableChanged();
    void systemFocusOffAvailableChanged();
    void systemFocusSetupErrorChanged();
    void openOnHoverChanged();
    void showNotchActivityChanged();
    void appearanceChanged();
    void reduceMotionChanged();
    void languageSelectionChanged();
    void compactWidthChanged();
    void startAtLoginChanged();
    void secondsSinceHoverChanged();
    void ignoredPlayersChanged();
    void showOnChanged();
    void showOverFullScreenChanged();
    void overTopBarChanged();
    void useXWaylandChanged();
    void nativeNotchSizeChanged();
    // Any observable property (or the media service's state) was assigned.
    void stateChanged();

private:
    void saveFiles();
    void saveTasks();
    void saveNote();
    void applyAppearance();
    void changeLoginState();
    void loadPersistedState();
    void keepNoteAsideUnlessText();
    // A shelved path that is missing with its folder there: deleted or moved, not on a drive yet to come.
    static bool isGoneForGood(const QString &path);
    void captureClipboard();
    void acceptClipboardText(const QString &text);
    void acceptClipboardContent(NyroClipboardContent content);
    void addClipboardItem(NyroClipboardItem item);
    void loadPinnedClipboard();
    void savePinnedClipboard();
    void startDownloadsScan();
    void finishDownloadsScan(const QList<NyroDownload> &found, bool listed);
    void finishUnchangedDownloadsScan();
    void advanceFocusCountdown();
    void checkReminders();
    void loadFiredAlarms();
    void saveFiredAlarms();

    NyroPlatform m_platform;
    MediaService *m_media = nullptr;
    QTimer *m_routine = nullptr;

    bool m_expanded = false;
    bool m_preview = false;
    bool m_pinned = false;
    bool m_isReceivingFiles = false;
    bool m_isSendingFiles = false;
    NyroTab m_selectedTab = NyroTab::media;

    QList<NyroFile> m_files;
    QString m_note;
    QList<NyroTask> m_tasks;
    QJsonArray m_unreadFiles;
    QJsonArray m_unreadTasks;
    QTimer *m_noteSave = nullptr;
    QString m_saveMessage;
    QTimer *m_savedAgainShown = nullptr;
    void followSaveState();
    void setSaveMessage(const QString &message);
    QList<NyroClipboardItem> m_clipboardItems;
    bool m_clipboardEnabled = false;
    QStringList m_clipboardNeverFrom = defaultClipboardNeverFrom;
    QList<NyroDownload> m_downloads;
    QString m_taskDraft;
    std::optional<NyroEventDraft> m_eventDraft;

    QList<NyroEvent> m_calendarEvents;
    QList<NyroEvent> m_upcomingEvents;
    QDateTime m_calendarVisibleStart;
    bool m_calendarPermission = false;
    QString m_calendarMessage = QStringLiteral("Allow calendar access to see your upcoming events.");

    bool m_isTimerRunning = false;
    int m_secondsRemaining = 1500;
    int m_sessionLength = 25;
    bool m_timerFinished = false;
    bool m_useSystemDoNotDisturb = true;
    QString m_systemFocusMessage = QStringLiteral("Check Apple Shortcuts setup to enable macOS Do Not Disturb.");
    bool m_systemFocusIsConnected = false;
    bool m_systemFocusCheckingSetup = false;
    bool m_systemFocusSetupChecked = false;
    bool m_systemFocusOnAvailable = false;
    bool m_systemFocusOffAvailable = false;
    std::optional<QString> m_systemFocusSetupError;
    std::optional<QDateTime> m_timerEnd;
    int m_systemFocusGeneration = 0;

    bool m_openOnHover = true;
    bool m_showNotchActivity = true;
    static QString validShowOn(const QString &showOn);
    QString m_appearance = QStringLiteral("Automatic");
    QString m_showOn = showOnPrimary;
    bool m_showOverFullScreen = false;
    bool m_overTopBar = false;
    bool m_useXWayland = false;
    QString m_languageSelection = QStringLiteral("Automatic");
    int m_compactWidth = 240;
    bool m_startAtLogin = false;
    double m_secondsSinceHover = defaultCloseDelay;
    QStringList m_ignoredPlayers;
    std::optional<QSizeF> m_nativeNotchSize;

    qint64 m_clipboardChangeCount = 0;
    bool m_clipboardReadRunning = false;
    QObject *m_downloadsScanner = nullptr; // lives with the downloads operations
    bool m_downloadsScanRunning = false;
    bool m_downloadsScanAgain = false;
    bool m_downloadsFolderMissing = false;
    QDateTime m_lastDownloadScan;
    QDateTime m_lastCalendarScan;
    struct CalendarLoad;
    static CalendarLoad loadWeeks(NyroEventStore *store, const QDateTime &visibleStart, const QDateTime &today,
                                  const QDateTime &moment, const QStringList &hidden);
    void applyCalendarLoad(const CalendarLoad &load);
    void setCalendarLoading(bool loading);
    quint64 m_calendarGeneration = 0; // the latest load asked for; only its answer is applied
    // The same, for loads waiting on a worker to see that they have been overtaken.
    std::shared_ptr<std::atomic<quint64>> m_calendarLatest = std::make_shared<std::atomic<quint64>>(0);
    bool m_calendarAnswered = false;
    bool m_calendarLoading = false;
    QList<NyroEventStore::Calendar> m_calendarList;
    QStringList m_hiddenCalendars;
    bool m_calendarReloadQueued = false;
    int m_defaultReminder = 0;
    QList<NyroReminder> m_reminders;
    QString m_reminderShown; // the first reminder's text when last told
    QHash<QString, qint64> m_firedAlarms; // key -> the end of its showing, seconds since 1970
};
