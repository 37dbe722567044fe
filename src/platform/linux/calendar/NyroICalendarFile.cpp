#include "platform/linux/calendar/NyroICalendarFile.h"

#include <QSet>
#include <QTimeZone>

#include <libical/ical.h>

namespace {

// One VEVENT, reduced to what a week's expansion needs; instants are absolute.
struct Event {
    QString identifier;
    QString title;
    QString location;
    bool allDay = false;
    icaltimetype start = icaltime_null_time(); // as written, for the rule's walk
    const icaltimezone *zone = nullptr;        // the zone of `start`; none for UTC, floating and dates
    QDateTime startInstant;
    qint64 startMs = 0; // the first instance as numbers, for the quick test of events that do not recur
    qint64 endMs = 0;
    qint64 seconds = 0; // length of a timed event
    int days = 1;       // length of an all-day event
    bool hasRule = false;
    icalrecurrencetype rule;
    QList<QDateTime> extraStarts;
    QSet<qint64> excludedStarts; // msecs since 1970: EXDATEs and overridden instances
    bool isOverride = false;
    QList<NyroICalendarFile::AlarmTrigger> triggers;
};

QString text(const char *value)
{
    return value ? QString::fromUtf8(value) : QString();
}

// A TZID names a zone of the system's database or a VTIMEZONE of the file (Windows names included).
const icaltimezone *zoneFor(icalproperty *property, icalcomponent *calendar)
{
    icalparameter *parameter = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    const char *tzid = parameter ? icalparameter_get_tzid(parameter) : nullptr;
    if (!tzid || !*tzid)
        return nullptr;
    // The system's rules first: writers such as khal include only the transitions near the event, which
    // would place a recurring event's later instances an hour off.
    if (icaltimezone *known = icaltimezone_get_builtin_timezone(tzid))
        return known;
    if (icaltimezone *known = icaltimezone_get_builtin_timezone_from_tzid(tzid))
        return known;
    if (calendar) {
        if (icaltimezone *own = icalcomponent_get_timezone(calendar, tzid))
            return own;
    }
    const QByteArray iana = QTimeZone::windowsIdToDefaultIanaId(QByteArray(tzid));
    if (!iana.isEmpty())
        return icaltimezone_get_builtin_timezone(iana.constData());
    // An unknown zone: the time is read as floating, which is right for most people's own events.
    return nullptr;
}

QDateTime instant(const icaltimetype &t, const icaltimezone *zone)
{
    // Kept in UTC: local QDateTimes convert on every comparison, and a week holds thousands of them.
    if (t.is_date)
        return QDateTime(QDate(t.year, t.month, t.day), QTime(0, 0)).toUTC();
    if (icaltime_is_utc(t))
        return QDateTime::fromSecsSinceEpoch(icaltime_as_timet(t), Qt::UTC);
    if (zone) {
        const auto secs = icaltime_as_timet_with_zone(t, const_cast<icaltimezone *>(zone));
        return QDateTime::fromSecsSinceEpoch(secs, Qt::UTC);
    }
    return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second)).toUTC();
}

// The wall time in the event's own terms at which a rule's walk may begin.
icaltimetype wallTime(const QDateTime &at, const Event &event)
{
    if (event.allDay || (!event.zone && !icaltime_is_utc(event.start))) {
        const QDateTime local = at.toLocalTime();
        icaltimetype t = event.allDay ? icaltime_null_date() : icaltime_null_time();
        t.year = local.date().year();
        t.month = local.date().month();
        t.day = local.date().day();
        if (!event.allDay) {
            t.hour = local.time().hour();
            t.minute = local.time().minute();
            t.second = local.time().second();
        }
        return t;
    }
    const icaltimezone *zone = event.zone ? event.zone : icaltimezone_get_utc_timezone();
    return icaltime_from_timet_with_zone(at.toSecsSinceEpoch(), 0, zone);
}

QDateTime endOf(const Event &event, const QDateTime &start)
{
    if (event.allDay)
        return QDateTime(start.toLocalTime().date().addDays(event.days), QTime(0, 0)).toUTC();
    return start.addSecs(event.seconds);
}

// Overlap with [from, to); an event without length counts where it starts.
bool overlaps(qint64 start, qint64 end, qint64 from, qint64 to)
{
    return start < to && (end > from || (start == end && start >= from));
}

bool usable(const icaltimetype &t)
{
    return !icaltime_is_null_time(t) && icaltime_is_valid_time(t) && t.year > 0 && t.month >= 1 && t.month <= 12
        && t.day >= 1 && t.day <= 31;
}

std::optional<Event> readEvent(icalcomponent *vevent, icalcomponent *calendar, const QString &fallbackIdentifier)
{
    icalproperty *dtstart = icalcomponent_get_first_property(vevent, ICAL_DTSTART_PROPERTY);
    if (!dtstart)
        return std::nullopt;
    Event event;
    event.start = icalproperty_get_dtstart(dtstart);
    if (!usable(event.start))
        return std::nullopt;
    event.allDay = event.start.is_date;
    event.zone = event.allDay || icaltime_is_utc(event.start) ? nullptr : zoneFor(dtstart, calendar);
    event.startInstant = instant(event.start, event.zone);
    if (!event.startInstant.isValid())
        return std::nullopt;

    if (icalproperty *p = icalcomponent_get_first_property(vevent, ICAL_UID_PROPERTY))
        event.identifier = text(icalproperty_get_uid(p));
    if (event.identifier.isEmpty())
        event.identifier = fallbackIdentifier;
    if (icalproperty *p = icalcomponent_get_first_property(vevent, ICAL_SUMMARY_PROPERTY))
        event.title = text(icalproperty_get_summary(p));
    if (icalproperty *p = icalcomponent_get_first_property(vevent, ICAL_LOCATION_PROPERTY))
        event.location = text(icalproperty_get_location(p));

    // The length: DTEND, else DURATION, else one day for dates and nothing for times. An end before
    // the start is read as no length rather than dropping the event.
    std::optional<QDateTime> end;
    if (icalproperty *p = icalcomponent_get_first_property(vevent, ICAL_DTEND_PROPERTY)) {
        const icaltimetype t = icalproperty_get_dtend(p);
        if (usable(t))
            end = instant(t, t.is_date || icaltime_is_utc(t) ? nullptr : zoneFor(p, calendar));
    } else if (icalproperty *p = icalcomponent_get_first_property(vevent, ICAL_DURATION_PROPERTY)) {
        const icaldurationtype d = icalproperty_get_duration(p);
        if (!icaldurationtype_is_bad_duration(d))
            end = event.startInstant.addSecs(icaldurationtype_as_int(d));
    }
    if (event.allDay) {
        const qint64 days = end && end->isValid() ? event.startInstant.toLocalTime().date().daysTo(end->toLocalTime().date()) : 1;
        event.days = int(std::clamp<qint64>(days, 1, 3660));
    } else {
        event.seconds = end && end->isValid() ? std::max<qint64>(0, event.startInstant.secsTo(*end)) : 0;
    }

    event.triggers = NyroICalendarFile::alarmTriggers(vevent);
    event.startMs = event.startInstant.toMSecsSinceEpoch();
    event.endMs = endOf(event, event.startInstant).toMSecsSinceEpoch();

    if (icalproperty *p = icalcomponent_get_first_property(vevent, ICAL_RECURRENCEID_PROPERTY)) {
        Q_UNUSED(p)
        event.isOverride = true;
        return event;
    }
    if (icalproperty *p = icalcomponent_get_first_property(vevent, ICAL_RRULE_PROPERTY)) {
        event.rule = icalproperty_get_rrule(p);
        event.hasRule = event.rule.freq != ICAL_NO_RECURRENCE;
    }
    for (icalproperty *p = icalcomponent_get_first_property(vevent, ICAL_RDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(vevent, ICAL_RDATE_PROPERTY)) {
        const icaldatetimeperiodtype rdate = icalproperty_get_rdate(p);
        const icaltimetype t = icaltime_is_null_time(rdate.time) ? rdate.period.start : rdate.time;
        if (usable(t))
            event.extraStarts.append(instant(t, t.is_date || icaltime_is_utc(t) ? nullptr : zoneFor(p, calendar)));
    }
    for (icalproperty *p = icalcomponent_get_first_property(vevent, ICAL_EXDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(vevent, ICAL_EXDATE_PROPERTY)) {
        const icaltimetype t = icalproperty_get_exdate(p);
        if (usable(t))
            event.excludedStarts.insert(
                instant(t, t.is_date || icaltime_is_utc(t) ? nullptr : zoneFor(p, calendar)).toMSecsSinceEpoch());
    }
    return event;
}

// The start of the instance a RECURRENCE-ID replaces.
std::optional<qint64> replacedStart(icalcomponent *vevent, icalcomponent *calendar)
{
    icalproperty *p = icalcomponent_get_first_property(vevent, ICAL_RECURRENCEID_PROPERTY);
    if (!p)
        return std::nullopt;
    const icaltimetype t = icalproperty_get_recurrenceid(p);
    if (!usable(t))
        return std::nullopt;
    return instant(t, t.is_date || icaltime_is_utc(t) ? nullptr : zoneFor(p, calendar)).toMSecsSinceEpoch();
}

} // namespace

struct NyroICalendarFile::Data {
    icalcomponent *root = nullptr;
    QList<Event> events;
};

NyroICalendarFile::NyroICalendarFile(std::unique_ptr<Data> data) : d(std::move(data)) {}

NyroICalendarFile::~NyroICalendarFile()
{
    if (d->root)
        icalcomponent_free(d->root);
}

qsizetype NyroICalendarFile::componentCount() const { return d->events.size(); }

std::shared_ptr<const NyroICalendarFile> NyroICalendarFile::parse(const QByteArray &data,
                                                                  const QString &fallbackIdentifier)
{
    static const bool quiet = [] {
        // Malformed input is ours to skip, never a reason to abort.
        icalerror_set_errors_are_fatal(0);
        return true;
    }();
    Q_UNUSED(quiet)

    auto parsed = std::make_unique<Data>();
    const QByteArray terminated = data.left(data.indexOf('\0') < 0 ? data.size() : data.indexOf('\0'));
    parsed->root = terminated.trimmed().isEmpty() ? nullptr : icalparser_parse_string(terminated.constData());
    icalerror_clear_errno();

    // The calendars of the file: usually one VCALENDAR; a bare VEVENT or several calendars are read too.
    QList<icalcomponent *> calendars;
    QList<icalcomponent *> loose;
    if (icalcomponent *root = parsed->root) {
        switch (icalcomponent_isa(root)) {
        case ICAL_VCALENDAR_COMPONENT: calendars << root; break;
        case ICAL_VEVENT_COMPONENT: loose << root; break;
        case ICAL_XROOT_COMPONENT:
            for (icalcomponent *c = icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT); c;
                 c = icalcomponent_get_next_component(root, ICAL_VCALENDAR_COMPONENT))
                calendars << c;
            break;
        default: break;
        }
    }

    QHash<QString, QSet<qint64>> replaced; // UID -> instants that have an override in this file
    auto take = [&](icalcomponent *vevent, icalcomponent *calendar) {
        std::optional<Event> event = readEvent(vevent, calendar, fallbackIdentifier);
        if (!event)
            return;
        if (event->isOverride) {
            if (const auto start = replacedStart(vevent, calendar))
                replaced[event->identifier].insert(*start);
        }
        parsed->events.append(std::move(*event));
    };
    for (icalcomponent *calendar : std::as_const(calendars)) {
        for (icalcomponent *c = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); c;
             c = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT))
            take(c, calendar);
    }
    for (icalcomponent *c : std::as_const(loose))
        take(c, nullptr);

    for (Event &event : parsed->events) {
        if (!event.isOverride)
            event.excludedStarts.unite(replaced.value(event.identifier));
    }
    return std::shared_ptr<const NyroICalendarFile>(new NyroICalendarFile(std::move(parsed)));
}

QList<NyroEventStore::Occurrence> NyroICalendarFile::occurrences(const QDateTime &from, const QDateTime &to) const
{
    QList<NyroEventStore::Occurrence> result;
    appendOccurrences(from, to, result);
    return result;
}

void NyroICalendarFile::appendOccurrences(const QDateTime &start, const QDateTime &end,
                                          QList<NyroEventStore::Occurrence> &result) const
{
    const QDateTime from = start.toUTC();
    const QDateTime to = end.toUTC();
    const qint64 fromMs = from.toMSecsSinceEpoch();
    const qint64 toMs = to.toMSecsSinceEpoch();
    for (const Event &event : std::as_const(d->events)) {
        const bool once = !event.hasRule && event.extraStarts.isEmpty();
        auto add = [&](const QDateTime &at, const QDateTime &until) {
            result.append({event.identifier, event.title, at, until, event.allDay, event.location, QString(),
                           event.triggers.isEmpty() ? QList<QDateTime>()
                                                    : alarmTimes(event.triggers, at, until, once)});
        };
        // Most events happen once: numbers decide.
        if (once) {
            if (overlaps(event.startMs, event.endMs, fromMs, toMs) && !event.excludedStarts.contains(event.startMs))
                add(event.startInstant, QDateTime::fromMSecsSinceEpoch(event.endMs, Qt::UTC));
            continue;
        }

        QSet<qint64> added;
        int count = 0;
        auto consider = [&](const QDateTime &at) {
            const qint64 key = at.toMSecsSinceEpoch();
            if (event.excludedStarts.contains(key) || added.contains(key))
                return;
            const QDateTime until = endOf(event, at);
            if (!overlaps(key, until.toMSecsSinceEpoch(), fromMs, toMs))
                return;
            added.insert(key);
            ++count;
            add(at, until);
        };

        consider(event.startInstant);
        for (const QDateTime &extra : event.extraStarts)
            consider(extra);
        if (!event.hasRule || event.startMs >= toMs)
            continue;

        icalrecur_iterator *walk = icalrecur_iterator_new(event.rule, event.start);
        if (!walk)
            continue;
        // Instances that began a whole length before the window have ended by its start, so the walk
        // may begin there. Counted rules must be walked from their first instance.
        const QDateTime earliest = event.allDay ? from.addDays(-event.days - 1) : from.addSecs(-event.seconds - 1);
        if (event.rule.count == 0 && earliest > event.startInstant)
            icalrecur_iterator_set_start(walk, wallTime(earliest, event));
        for (int step = 0; step < longestRuleWalk && count < mostOccurrencesPerEvent; ++step) {
            const icaltimetype next = icalrecur_iterator_next(walk);
            if (icaltime_is_null_time(next))
                break;
            const QDateTime at = instant(next, event.zone);
            if (!at.isValid() || at >= to)
                break;
            consider(at);
        }
        icalrecur_iterator_free(walk);
    }
    icalerror_clear_errno();
}

QByteArray NyroICalendarFile::newEvent(const QString &uid, const QString &title, const QDateTime &start,
                                       const QDateTime &end, const QDateTime &stamp)
{
    // Times in UTC: every reader places them right, whatever zone it runs in.
    icaltimezone *utc = icaltimezone_get_utc_timezone();
    auto utcTime = [utc](const QDateTime &t) { return icaltime_from_timet_with_zone(t.toSecsSinceEpoch(), 0, utc); };

    icalcomponent *calendar = icalcomponent_new(ICAL_VCALENDAR_COMPONENT);
    icalcomponent_add_property(calendar, icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar, icalproperty_new_prodid("-//Dalmerot//NYRO//EN"));
    icalcomponent *event = icalcomponent_new(ICAL_VEVENT_COMPONENT);
    icalcomponent_add_property(event, icalproperty_new_uid(uid.toUtf8().constData()));
    icalcomponent_add_property(event, icalproperty_new_dtstamp(utcTime(stamp)));
    icalcomponent_add_property(event, icalproperty_new_summary(title.toUtf8().constData()));
    icalcomponent_add_property(event, icalproperty_new_dtstart(utcTime(start)));
    icalcomponent_add_property(event, icalproperty_new_dtend(utcTime(end)));
    icalcomponent_add_component(calendar, event);

    char *written = icalcomponent_as_ical_string_r(calendar);
    const QByteArray result(written);
    icalmemory_free_buffer(written);
    icalcomponent_free(calendar);
    return result;
}

QList<NyroICalendarFile::AlarmTrigger> NyroICalendarFile::alarmTriggers(icalcomponent_impl *vevent)
{
    QList<AlarmTrigger> result;
    for (icalcomponent *alarm = icalcomponent_get_first_component(vevent, ICAL_VALARM_COMPONENT); alarm;
         alarm = icalcomponent_get_next_component(vevent, ICAL_VALARM_COMPONENT)) {
        icalproperty *action = icalcomponent_get_first_property(alarm, ICAL_ACTION_PROPERTY);
        icalproperty *trigger = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
        if (!action || !trigger)
            continue;
        const icalproperty_action kind = icalproperty_get_action(action);
        if (kind != ICAL_ACTION_DISPLAY && kind != ICAL_ACTION_AUDIO)
            continue;
        const icaltriggertype value = icalproperty_get_trigger(trigger);
        AlarmTrigger t;
        if (!icaltime_is_null_time(value.time)) {
            if (!usable(value.time))
                continue;
            t.from = AlarmTrigger::From::absolute;
            t.at = instant(value.time, nullptr);
        } else {
            if (icaldurationtype_is_bad_duration(value.duration))
                continue;
            icalparameter *related = icalproperty_get_first_parameter(trigger, ICAL_RELATED_PARAMETER);
            t.from = related && icalparameter_get_related(related) == ICAL_RELATED_END ? AlarmTrigger::From::end
                                                                                      : AlarmTrigger::From::start;
            t.offset = icaldurationtype_as_int(value.duration);
        }
        if (!result.contains(t))
            result.append(t);
    }
    icalerror_clear_errno();
    return result;
}

QList<QDateTime> NyroICalendarFile::alarmTimes(const QList<AlarmTrigger> &triggers, const QDateTime &start,
                                               const QDateTime &end, bool once)
{
    QList<QDateTime> result;
    for (const AlarmTrigger &t : triggers) {
        QDateTime at;
        switch (t.from) {
        case AlarmTrigger::From::start: at = start.addSecs(t.offset); break;
        case AlarmTrigger::From::end: at = end.addSecs(t.offset); break;
        case AlarmTrigger::From::absolute: at = once ? t.at : QDateTime(); break;
        }
        if (at.isValid() && !result.contains(at))
            result.append(at);
    }
    return result;
}
