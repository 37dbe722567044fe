#include "core/NyroCalendarLabels.h"
#include "core/NyroStore.h"

#include "platform/NyroDefaults.h"
#include "platform/NyroEventStore.h"
#include "platform/NyroWorkPool.h"
#include "platform/NyroWorkspace.h"

#include <QFutureWatcher>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QPromise>
#include <QThreadPool>
#include <QTimer>
#include <QUuid>
#include <algorithm>
#include <charconv>

namespace {
// Messages are kept in English in the store; NyroCalendarView::shownMessage puts them into the
// chosen language for display.
const QString turnedOff =
    QStringLiteral("Calendar access is turned off. Enable it in System Settings to see your events.");
const QString notConnected = QStringLiteral("Connect your Mac calendar to view and create events.");

// Local midnight of the day the moment falls on: 23:30 on Dec 16 gives 00:00 on Dec 16. Callers
// pass its results to loadWeeks, which compares two of them to tell whether the shown week is the
// current one.
QDateTime startOfDay(const QDateTime &date)
{
    return QDateTime(date.toLocalTime().date(), QTime(0, 0));
}
} // namespace

// The start is part of the id, so occurrences that share an identifier still get different ids.
// For identifier "A" and 1765843200500 ms the result is "A-1765843200.5". Without an identifier a
// new UUID is made on each call, so such an event has another id after the next load.
QString NyroStore::calendarEventId(const QString &identifier, const QDateTime &start)
{
    // The shortest decimal that reads back as the same number, and whole seconds still show a fraction
    // ("1765843200.0"), so ids stay the same text whoever computes them.
    const double seconds = double(start.toMSecsSinceEpoch()) / 1000.0;
    char buffer[64];
    const auto [end, failed] = std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed);
    // to_chars writes no terminating zero, so the length has to come from the end pointer.
    QString number = failed == std::errc() ? QString::fromLatin1(buffer, int(end - buffer)) : QString::number(seconds);
    if (!number.contains(QLatin1Char('.')))
        number += QStringLiteral(".0");
    const QString id = identifier.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() : identifier;
    return id + QLatin1Char('-') + number;
}

// What one load found, computed wherever the load ran and applied on the main thread.
struct NyroStore::CalendarLoad {
    // An unset week or upcoming list means it was not read, while an empty list means there are no
    // events; applyCalendarLoad leaves the old state alone in the first case.
    NyroEventStore::Access access = NyroEventStore::Access::NotDetermined;
    std::optional<QList<NyroEvent>> week;
    std::optional<QList<NyroEvent>> upcoming;
    QList<NyroEventStore::Calendar> calendars;
};

// Reads only what it is given, so that it can run on a worker while the store carries on.
NyroStore::CalendarLoad NyroStore::loadWeeks(NyroEventStore *store, const QDateTime &visibleStart,
                                             const QDateTime &today, const QDateTime &moment,
                                             const QStringList &hidden)
{
    CalendarLoad load;
    load.access = store ? store->access() : NyroEventStore::Access::NotDetermined;
    if (load.access != NyroEventStore::Access::FullAccess)
        return load;
    // Seven whole local days, whatever daylight-saving changes lie between.
    load.calendars = store->calendars();
    // Two calendars of one name that share a colour are told apart by it here too.
    const QHash<QString, QString> colours = NyroCalendarLabels::shownColours(load.calendars);
    const auto eventsOfWeek = [store, &colours, &hidden](const QDateTime &start) -> std::optional<QList<NyroEvent>> {
        const QDateTime end = start.addDays(7);
        if (!end.isValid())
            return std::nullopt;
        QList<NyroEvent> events;
        for (const NyroEventStore::Occurrence &o : store->events(start, end)) {
            if (!o.calendar.isEmpty() && hidden.contains(o.calendar))
                continue;
            events.append({calendarEventId(o.identifier, o.start),
                           o.title.isEmpty() ? QStringLiteral("Untitled event") : o.title, o.start, o.end, o.allDay,
                           o.location, o.calendar, colours.value(o.calendar), o.alarms});
        }
        std::stable_sort(events.begin(), events.end(),
                         [](const NyroEvent &a, const NyroEvent &b) { return a.start < b.start; });
        return events;
    };
    load.week = eventsOfWeek(visibleStart);
    if (!load.week)
        return load;
    // What is still to come is counted from this week, whichever week the tab shows.
    load.upcoming = visibleStart == today ? load.week : eventsOfWeek(today);
    if (load.upcoming)
        load.upcoming->removeIf([&moment](const NyroEvent &e) { return e.end <= moment; });
    return load;
}

void NyroStore::refreshCalendar()
{
    m_lastCalendarScan = now();
    *m_calendarLatest = ++m_calendarGeneration;
    applyCalendarLoad(loadWeeks(m_platform.eventStore.get(), startOfDay(m_calendarVisibleStart), startOfDay(now()), now(),
                                m_hiddenCalendars));
}

void NyroStore::loadCalendar()
{
    if (!m_platform.eventStore || !m_platform.eventStore->readsOffMainThread()) {
        refreshCalendar();
        return;
    }
    m_lastCalendarScan = now();
    const quint64 generation = ++m_calendarGeneration;
    *m_calendarLatest = generation;
    if (!m_calendarAnswered)
        setCalendarLoading(true);
    // The worker holds the calendar itself, not the store: a store (or program) that ends while a load
    // runs lets the load finish unheard, and the pool is waited for when the application goes.
    auto promise = std::make_shared<QPromise<CalendarLoad>>();
    auto *watcher = new QFutureWatcher<CalendarLoad>(this);
    connect(watcher, &QFutureWatcherBase::finished, this,
            [this, watcher, generation, week = startOfDay(m_calendarVisibleStart)] {
        watcher->deleteLater();
        // An older load finishing after a newer one was asked for is out of date, whichever ends first;
        // but the first answer of the week shown is taken, so that loads slower than the minute's
        // reload, each overtaken by the next, still end the wait.
        const bool first = !m_calendarAnswered && week == startOfDay(m_calendarVisibleStart);
        if ((generation == m_calendarGeneration || first) && watcher->future().resultCount() > 0)
            applyCalendarLoad(watcher->future().result());
    });
    watcher->setFuture(promise->future());
    promise->start();
    // A load that a newer one overtook before it began has nothing to tell, and one that is still
    // waiting when Nyro quits is let go, so that neither a flood of them nor quitting waits on the disk.
    NyroWorkPool::instance()->start(
        [promise, store = m_platform.eventStore, start = startOfDay(m_calendarVisibleStart), today = startOfDay(now()),
         moment = now(), hidden = m_hiddenCalendars, generation, latest = m_calendarLatest] {
            if (*latest == generation && !NyroWorkPool::stopping())
                promise->addResult(loadWeeks(store.get(), start, today, moment, hidden));
            promise->finish();
        });
}

void NyroStore::applyCalendarLoad(const CalendarLoad &load)
{
    // Any answer counts, even a refusal, so loadCalendar does not announce loading again.
    m_calendarAnswered = true;
    setCalendarPermission(load.access == NyroEventStore::Access::FullAccess);
    if (load.access != NyroEventStore::Access::FullAccess) {
        m_upcomingEvents.clear();
        setCalendarEvents({});
        setCalendarMessage(load.access == NyroEventStore::Access::Denied ? turnedOff : notConnected);
    } else if (load.week) {
        // Full access with no readable week skips this branch, and the earlier events and message
        // stay. The calendar list is announced only when it differs from the last one.
        if (load.calendars != m_calendarList) {
            m_calendarList = load.calendars;
            emit calendarListChanged();
            emit stateChanged();
        }
        if (load.upcoming)
            m_upcomingEvents = *load.upcoming;
        setCalendarEvents(*load.week);
        setCalendarMessage(QString());
    }
    setCalendarLoading(false);
    // Runs last, after either branch has settled the upcoming events.
    checkReminders();
}

void NyroStore::setCalendarLoading(bool loading)
{
    if (m_calendarLoading == loading)
        return;
    m_calendarLoading = loading;
    emit calendarLoadingChanged();
    emit stateChanged();
}

void NyroStore::setCalendarHidden(const QString &identifier, bool hidden)
{
    if (identifier.isEmpty() || m_hiddenCalendars.contains(identifier) == hidden)
        return;
    if (hidden)
        m_hiddenCalendars.append(identifier);
    else
        m_hiddenCalendars.removeAll(identifier);
    m_platform.defaults->setData(hiddenCalendarsKey,
                                 QJsonDocument(QJsonArray::fromStringList(m_hiddenCalendars)).toJson(QJsonDocument::Compact));
    emit calendarListChanged();
    emit stateChanged();
    loadCalendar();
}

void NyroStore::requestCalendar()
{
    // Answered later on the main thread, like a system prompt; a store that is gone by then hears nothing.
    QTimer::singleShot(0, this, [self = QPointer<NyroStore>(this)] {
        if (!self || !self->m_platform.eventStore)
            return;
        if (const std::optional<QString> error = self->m_platform.eventStore->requestAccess()) {
            self->setCalendarMessage(*error);
            return;
        }
        self->loadCalendar();
    });
}

void NyroStore::showCalendarPermissions()
{
    if (!m_platform.eventStore || !m_platform.workspace)
        return;
    const QUrl url = m_platform.eventStore->accessSettingsUrl();
    if (url.isValid())
        m_platform.workspace->openUrl(url);
}

void NyroStore::setCalendarVisibleStart(const QDateTime &date)
{
    setCalendarVisibleStartValue(startOfDay(date));
    loadCalendar();
}

// Answers from the list of the last full load and does not ask the platform, unlike
// defaultCalendarForNewEvents.
QList<NyroEventStore::Calendar> NyroStore::writableCalendars() const
{
    QList<NyroEventStore::Calendar> result;
    for (const NyroEventStore::Calendar &c : m_calendarList) {
        if (c.writable && !m_hiddenCalendars.contains(c.identifier))
            result.append(c);
    }
    return result;
}

std::optional<NyroEventStore::Calendar> NyroStore::defaultCalendarForNewEvents() const
{
    if (!m_platform.eventStore)
        return std::nullopt;
    std::optional<NyroEventStore::Calendar> calendar = m_platform.eventStore->defaultCalendarForNewEvents();
    // The platform's own default wins unless the person has hidden it; then the first calendar
    // that is writable and not hidden is taken, so a new event does not vanish from the agenda.
    if (calendar && !m_hiddenCalendars.contains(calendar->identifier))
        return calendar;
    for (const NyroEventStore::Calendar &c : m_platform.eventStore->calendars()) {
        if (c.writable && !m_hiddenCalendars.contains(c.identifier))
            return c;
    }
    return std::nullopt;
}

bool NyroStore::createCalendarEvent(const QString &title, const QDateTime &date, int durationMinutes,
                                    const QString &calendarIdentifier)
{
    if (!m_calendarPermission || !m_platform.eventStore) {
        setCalendarMessage(QStringLiteral("Allow calendar access before creating an event."));
        return false;
    }
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty()) {
        setCalendarMessage(QStringLiteral("Please enter an event title."));
        return false;
    }
    // The picked calendar while it can still take the event; one gone or hidden meanwhile falls back.
    std::optional<NyroEventStore::Calendar> calendar;
    if (!calendarIdentifier.isEmpty() && !m_hiddenCalendars.contains(calendarIdentifier)) {
        for (const NyroEventStore::Calendar &c : m_platform.eventStore->calendars()) {
            if (c.identifier == calendarIdentifier && c.writable)
                calendar = c;
        }
    }
    if (!calendar)
        calendar = defaultCalendarForNewEvents();
    if (!calendar) {
        setCalendarMessage(QStringLiteral("No writable calendar is available on this Mac."));
        return false;
    }
    const QDateTime end = date.addSecs(qint64(std::max(durationMinutes, shortestEventMinutes)) * 60);
    if (const std::optional<QString> error =
            m_platform.eventStore->saveEvent(calendar->identifier, trimmed, date, end)) {
        setCalendarMessage(QStringLiteral("Couldn't save the event: ") + *error);
        return false;
    }
    setCalendarMessage(QString());
    loadCalendar();
    return true;
}
