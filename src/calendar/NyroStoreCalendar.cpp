#include "core/NyroStore.h"

#include "platform/NyroEventStore.h"

void NyroStore::refreshCalendar()
{
    m_lastCalendarScan = now();
    const auto access = m_platform.eventStore ? m_platform.eventStore->access() : NyroEventStore::Access::NotDetermined;
    setCalendarPermission(access == NyroEventStore::Access::FullAccess);

    if (access != NyroEventStore::Access::FullAccess) {
        setCalendarEvents({});
        setCalendarMessage(access == NyroEventStore::Access::Denied
                               ? QStringLiteral("Calendar access is turned off. Enable it in System Settings to see your events.")
                               : QStringLiteral("Connect your Mac calendar to view and create events."));
        return;
    }

    // Seven whole local days, whatever daylight-saving changes lie between.
    const QDateTime start(m_calendarVisibleStart.toLocalTime().date(), QTime(0, 0));
    const QDateTime end = start.addDays(7);
    if (!end.isValid())
        return;
    QList<NyroEvent> events;
    for (const NyroEventStore::Occurrence &o : m_platform.eventStore->events(start, end))
        events.append({o.identifier, o.title, o.start, o.end, o.allDay, o.location});
    std::stable_sort(events.begin(), events.end(),
                     [](const NyroEvent &a, const NyroEvent &b) { return a.start < b.start; });
    setCalendarEvents(events);
    setCalendarMessage(QString());
}
