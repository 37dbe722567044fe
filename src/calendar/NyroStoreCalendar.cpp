#include "core/NyroStore.h"

#include "platform/NyroDefaults.h"
#include "platform/NyroEventStore.h"
#include "platform/NyroWorkspace.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>
#include <QUuid>
#include <algorithm>
#include <charconv>

namespace {
const QString turnedOff =
    QStringLiteral("Calendar access is turned off. Enable it in System Settings to see your events.");
const QString notConnected = QStringLiteral("Connect your Mac calendar to view and create events.");

QDateTime startOfDay(const QDateTime &date)
{
    return QDateTime(date.toLocalTime().date(), QTime(0, 0));
}
} // namespace

QString NyroStore::calendarEventId(const QString &identifier, const QDateTime &start)
{
    // The shortest decimal that reads back as the same number, and whole seconds still show a fraction
    // ("1765843200.0"), so ids stay the same text whoever computes them.
    const double seconds = double(start.toMSecsSinceEpoch()) / 1000.0;
    char buffer[64];
    const auto [end, failed] = std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed);
    QString number = failed == std::errc() ? QString::fromLatin1(buffer, int(end - buffer)) : QString::number(seconds);
    if (!number.contains(QLatin1Char('.')))
        number += QStringLiteral(".0");
    const QString id = identifier.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() : identifier;
    return id + QLatin1Char('-') + number;
}

void NyroStore::refreshCalendar()
{
    m_lastCalendarScan = now();
    const auto access = m_platform.eventStore ? m_platform.eventStore->access() : NyroEventStore::Access::NotDetermined;
    setCalendarPermission(access == NyroEventStore::Access::FullAccess);

    if (access != NyroEventStore::Access::FullAccess) {
        m_upcomingEvents.clear();
        setCalendarEvents({});
        setCalendarMessage(access == NyroEventStore::Access::Denied ? turnedOff : notConnected);
        return;
    }

    // Seven whole local days, whatever daylight-saving changes lie between.
    const QList<NyroEventStore::Calendar> calendars = m_platform.eventStore->calendars();
    if (calendars != m_calendarList) {
        m_calendarList = calendars;
        emit calendarListChanged();
        emit stateChanged();
    }
    QHash<QString, QString> colours;
    for (const NyroEventStore::Calendar &calendar : calendars)
        colours.insert(calendar.identifier, calendar.colour);
    const auto eventsOfWeek = [this, &colours](const QDateTime &start) -> std::optional<QList<NyroEvent>> {
        const QDateTime end = start.addDays(7);
        if (!end.isValid())
            return std::nullopt;
        QList<NyroEvent> events;
        for (const NyroEventStore::Occurrence &o : m_platform.eventStore->events(start, end)) {
            if (!o.calendar.isEmpty() && m_hiddenCalendars.contains(o.calendar))
                continue;
            events.append({calendarEventId(o.identifier, o.start),
                           o.title.isEmpty() ? QStringLiteral("Untitled event") : o.title, o.start, o.end, o.allDay,
                           o.location, o.calendar, colours.value(o.calendar)});
        }
        std::stable_sort(events.begin(), events.end(),
                         [](const NyroEvent &a, const NyroEvent &b) { return a.start < b.start; });
        return events;
    };
    const QDateTime start = startOfDay(m_calendarVisibleStart);
    const std::optional<QList<NyroEvent>> events = eventsOfWeek(start);
    if (!events)
        return;
    // What is still to come is counted from this week, whichever week the tab shows.
    const QDateTime today = startOfDay(now());
    std::optional<QList<NyroEvent>> upcoming = start == today ? events : eventsOfWeek(today);
    if (upcoming) {
        const QDateTime moment = now();
        upcoming->removeIf([&moment](const NyroEvent &e) { return e.end <= moment; });
        m_upcomingEvents = *upcoming;
    }
    setCalendarEvents(*events);
    setCalendarMessage(QString());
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
    refreshCalendar();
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
        self->refreshCalendar();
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
    refreshCalendar();
}

bool NyroStore::createCalendarEvent(const QString &title, const QDateTime &date, int durationMinutes)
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
    // The store's choice, unless the person hid it: then the first writable calendar still shown.
    std::optional<NyroEventStore::Calendar> calendar = m_platform.eventStore->defaultCalendarForNewEvents();
    if (calendar && m_hiddenCalendars.contains(calendar->identifier)) {
        calendar.reset();
        for (const NyroEventStore::Calendar &c : m_platform.eventStore->calendars()) {
            if (c.writable && !m_hiddenCalendars.contains(c.identifier)) {
                calendar = c;
                break;
            }
        }
    }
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
    refreshCalendar();
    return true;
}
