#include "platform/linux/calendar/NyroICalendarFile.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QTimeZone>

#include <libical/ical.h>

#include <functional>
#include <limits>
#include <optional>

namespace {

// A point of a rule's walk: its `index`th instance (0 for the first) begins at `at`.
struct Mark {
    int index = 0;
    icaltimetype at;
};

// What the walk of a rule needs. libical will not start a counted rule anywhere but at its first
// instance, and starts rules of seconds, minutes and hours with an INTERVAL off their step: a rule with
// no BY parts is started at an instance computed here, and a counted rule with BY parts at one of the
// marks its single walk left, so that no load walks from a first instance years back.
struct Recurrence {
    icalrecurrencetype rule;
    bool plain = false;  // no BY parts: every step of the frequency is an instance
    int known = 0;       // a counted rule with BY parts: how many instances its walk found (at most the cap)
    QList<Mark> marks;   // ... and every markSpacing-th of them
    std::optional<qint64> lastStartMs; // where a counted or ended rule's last instance begins
};

constexpr int markSpacing = 128;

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
    std::shared_ptr<const Recurrence> recurrence; // only events that recur carry a rule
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
const icaltimezone *zoneFor(icalproperty *property, icalcomponent *calendar, bool *fromFile = nullptr)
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
        if (icaltimezone *own = icalcomponent_get_timezone(calendar, tzid)) {
            if (fromFile)
                *fromFile = true;
            return own;
        }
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
    if (!event.zone)
        return icaltime_from_timet_with_zone(at.toSecsSinceEpoch(), 0, icaltimezone_get_utc_timezone());
    // As the walk's start is written: a wall time with no zone attached.
    icaltimetype t = icaltime_from_timet_with_zone(at.toSecsSinceEpoch(), 0, const_cast<icaltimezone *>(event.zone));
    t.zone = nullptr;
    return t;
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

bool hasByParts(const icalrecurrencetype &rule)
{
    for (const short *part : {rule.by_second, rule.by_minute, rule.by_hour, rule.by_day, rule.by_month_day,
                              rule.by_year_day, rule.by_week_no, rule.by_month, rule.by_set_pos}) {
        if (part[0] != ICAL_RECURRENCE_ARRAY_MAX)
            return true;
    }
    return false;
}

// The `n`th instance of a rule without BY parts, as a wall time in the event's own terms.
std::optional<icaltimetype> plainInstance(const Event &event, qint64 n)
{
    const icalrecurrencetype &rule = event.recurrence->rule;
    const qint64 steps = n * std::max<qint64>(1, rule.interval);
    icaltimetype t = event.start;
    qint64 seconds = 0;
    switch (rule.freq) {
    case ICAL_SECONDLY_RECURRENCE: seconds = steps; break;
    case ICAL_MINUTELY_RECURRENCE: seconds = steps * 60; break;
    case ICAL_HOURLY_RECURRENCE: seconds = steps * 3600; break;
    case ICAL_DAILY_RECURRENCE: seconds = steps * 86400; break;
    case ICAL_WEEKLY_RECURRENCE: seconds = steps * 7 * 86400; break;
    case ICAL_MONTHLY_RECURRENCE: {
        const qint64 months = qint64(t.month - 1) + steps;
        if (months / 12 > 10000)
            return std::nullopt;
        t.year += int(months / 12);
        t.month = int(months % 12) + 1;
        break;
    }
    case ICAL_YEARLY_RECURRENCE:
        if (steps > 10000)
            return std::nullopt;
        t.year += int(steps);
        break;
    default: return std::nullopt;
    }
    if (seconds / 86400 > 4000000)
        return std::nullopt;
    if (seconds)
        icaltime_adjust(&t, int(seconds / 86400), 0, 0, int(seconds % 86400));
    if (t.year > 9999)
        return std::nullopt;
    return t;
}

// How many steps of a plain rule lie wholly before `at`, counted in the event's wall time; a step less
// where a change of clocks puts the instance after `at`.
qint64 plainStepsBefore(const Event &event, const QDateTime &at)
{
    const icalrecurrencetype &rule = event.recurrence->rule;
    const qint64 interval = std::max<qint64>(1, rule.interval);
    const icaltimetype wall = wallTime(at, event);
    const icaltimetype &start = event.start;
    qint64 steps = 0;
    if (rule.freq == ICAL_MONTHLY_RECURRENCE || rule.freq == ICAL_YEARLY_RECURRENCE) {
        const qint64 months = qint64(wall.year - start.year) * 12 + (wall.month - start.month);
        steps = (rule.freq == ICAL_MONTHLY_RECURRENCE ? months : months / 12) / interval - 1;
    } else {
        const qint64 days = QDate(start.year, start.month, start.day).daysTo(QDate(wall.year, wall.month, wall.day));
        const qint64 seconds = days * 86400 + (wall.hour - start.hour) * 3600 + (wall.minute - start.minute) * 60
            + (wall.second - start.second);
        const qint64 unit = rule.freq == ICAL_SECONDLY_RECURRENCE ? 1
            : rule.freq == ICAL_MINUTELY_RECURRENCE               ? 60
            : rule.freq == ICAL_HOURLY_RECURRENCE                 ? 3600
            : rule.freq == ICAL_DAILY_RECURRENCE                  ? 86400
                                                                  : 7 * 86400;
        steps = seconds / (unit * interval);
        // Wall time and instants part by an hour around a change of clocks.
        for (int i = 0; i < 3 && steps > 0; ++i) {
            const std::optional<icaltimetype> t = plainInstance(event, steps);
            if (!t || instant(*t, event.zone) <= at)
                break;
            steps -= std::max<qint64>(1, 3600 / (unit * interval));
        }
    }
    return std::max<qint64>(0, steps);
}

// Readies a rule for walks that begin near a window: what its start and end allow to skip, and for a
// counted rule with BY parts, marks of one walk of it (at most longestRuleWalk instances, as any walk).
void prepare(Recurrence &r, const Event &event)
{
    const icalrecurrencetype &rule = r.rule;
    const bool subDaily = rule.freq == ICAL_SECONDLY_RECURRENCE || rule.freq == ICAL_MINUTELY_RECURRENCE
        || rule.freq == ICAL_HOURLY_RECURRENCE;
    r.plain = !hasByParts(rule) && rule.rscale == nullptr && !(event.start.is_date && subDaily)
        && !(rule.freq == ICAL_MONTHLY_RECURRENCE && event.start.day > 28)
        && !(rule.freq == ICAL_YEARLY_RECURRENCE && event.start.month == 2 && event.start.day == 29);
    auto bound = [&r](qint64 ms) { r.lastStartMs = r.lastStartMs ? std::min(*r.lastStartMs, ms) : ms; };
    if (!icaltime_is_null_time(rule.until) && usable(rule.until)) {
        // A date ends the rule at the end of its day, wherever the event is.
        const QDateTime until = instant(rule.until, rule.until.is_date ? nullptr : event.zone);
        if (until.isValid())
            bound(until.addDays(rule.until.is_date ? 2 : 0).toMSecsSinceEpoch());
    }
    if (rule.count <= 0)
        return;
    if (r.plain) {
        if (const std::optional<icaltimetype> last = plainInstance(event, rule.count - 1))
            bound(instant(*last, event.zone).toMSecsSinceEpoch());
        return;
    }
    icalrecur_iterator *walk = icalrecur_iterator_new(rule, event.start);
    if (!walk)
        return;
    icaltimetype last = icaltime_null_time();
    for (int i = 0; i < rule.count && i < NyroICalendarFile::longestRuleWalk; ++i) {
        const icaltimetype next = icalrecur_iterator_next(walk);
        if (icaltime_is_null_time(next))
            break;
        if (i % markSpacing == 0)
            r.marks.append({i, next});
        last = next;
        r.known = i + 1;
    }
    icalrecur_iterator_free(walk);
    if (r.known > 0)
        bound(instant(last, event.zone).toMSecsSinceEpoch());
    else
        bound(event.startMs);
}

std::optional<Event> readEvent(icalcomponent *vevent, icalcomponent *calendar, const QString &fallbackIdentifier,
                               const std::function<const icaltimezone *(const icaltimezone *)> &keep)
{
    icalproperty *dtstart = icalcomponent_get_first_property(vevent, ICAL_DTSTART_PROPERTY);
    if (!dtstart)
        return std::nullopt;
    Event event;
    event.start = icalproperty_get_dtstart(dtstart);
    if (!usable(event.start))
        return std::nullopt;
    event.allDay = event.start.is_date;
    bool ownZone = false;
    event.zone = event.allDay || icaltime_is_utc(event.start) ? nullptr : zoneFor(dtstart, calendar, &ownZone);
    // The walk of a rule reads the start's zone: never one of the parsed tree, which is let go.
    event.start.zone = icaltime_is_utc(event.start) ? icaltimezone_get_utc_timezone() : nullptr;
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
        auto recurrence = std::make_shared<Recurrence>();
        recurrence->rule = icalproperty_get_rrule(p);
        if (recurrence->rule.freq != ICAL_NO_RECURRENCE) {
            // A zone of the file itself is kept as a copy of its own, for the walks to come.
            if (ownZone)
                event.zone = keep(event.zone);
            event.hasRule = true;
            event.recurrence = recurrence;
            prepare(*recurrence, event);
        }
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
    QList<Event> events;
    // Copies of the file's own zones that recurring events walk in; the parsed tree itself is not kept.
    QList<icaltimezone *> zones;
};

NyroICalendarFile::NyroICalendarFile(std::unique_ptr<Data> data) : d(std::move(data)) {}

NyroICalendarFile::~NyroICalendarFile()
{
    for (icaltimezone *zone : std::as_const(d->zones))
        icaltimezone_free(zone, 1);
}

qsizetype NyroICalendarFile::componentCount() const { return d->events.size(); }

std::pair<qint64, qint64> NyroICalendarFile::span() const
{
    qint64 first = std::numeric_limits<qint64>::max();
    qint64 last = std::numeric_limits<qint64>::min();
    for (const Event &event : std::as_const(d->events)) {
        first = std::min(first, event.startMs);
        last = std::max(last, event.endMs);
        for (const QDateTime &extra : event.extraStarts) {
            first = std::min(first, extra.toMSecsSinceEpoch());
            last = std::max(last, endOf(event, extra).toMSecsSinceEpoch());
        }
        if (event.hasRule) {
            const std::optional<qint64> lastStart = event.recurrence->lastStartMs;
            last = std::max(last, lastStart ? endOf(event, QDateTime::fromMSecsSinceEpoch(*lastStart, Qt::UTC))
                                                  .toMSecsSinceEpoch()
                                            : std::numeric_limits<qint64>::max());
        }
    }
    return {first, last};
}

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
    const std::unique_ptr<icalcomponent, void (*)(icalcomponent *)> tree(
        terminated.trimmed().isEmpty() ? nullptr : icalparser_parse_string(terminated.constData()),
        [](icalcomponent *c) {
            if (c)
                icalcomponent_free(c);
        });
    icalerror_clear_errno();
    QHash<const icaltimezone *, icaltimezone *> copies;
    const auto keep = [&](const icaltimezone *zone) -> const icaltimezone * {
        if (icaltimezone *copy = copies.value(zone))
            return copy;
        icalcomponent *component = icaltimezone_get_component(const_cast<icaltimezone *>(zone));
        icaltimezone *copy = component ? icaltimezone_new() : nullptr;
        if (!copy || !icaltimezone_set_component(copy, icalcomponent_new_clone(component))) {
            if (copy)
                icaltimezone_free(copy, 1);
            return nullptr; // read as floating, as an unknown zone is
        }
        parsed->zones.append(copy);
        copies.insert(zone, copy);
        return copy;
    };

    // The calendars of the file: usually one VCALENDAR; a bare VEVENT or several calendars are read too.
    QList<icalcomponent *> calendars;
    QList<icalcomponent *> loose;
    if (icalcomponent *root = tree.get()) {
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
        std::optional<Event> event = readEvent(vevent, calendar, fallbackIdentifier, keep);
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

        const Recurrence &recurrence = *event.recurrence;
        // Instances that began a whole length before the window have ended by its start.
        const QDateTime earliest = event.allDay ? from.addDays(-event.days - 1) : from.addSecs(-event.seconds - 1);
        if (recurrence.lastStartMs && *recurrence.lastStartMs < earliest.toMSecsSinceEpoch())
            continue;
        icalrecurrencetype rule = recurrence.rule;
        icaltimetype first = event.start;
        bool startHere = false; // libical's own start near the window
        if (earliest > event.startInstant) {
            if (recurrence.plain) {
                qint64 steps = plainStepsBefore(event, earliest);
                if (rule.count > 0)
                    steps = std::min<qint64>(steps, rule.count - 1);
                if (const std::optional<icaltimetype> t = steps > 0 ? plainInstance(event, steps) : std::nullopt) {
                    first = *t;
                    if (rule.count > 0)
                        rule.count -= int(steps);
                }
            } else if (rule.count > 0) {
                // The last mark before the window, and only the instances the rule's walk found.
                qsizetype mark = 0;
                while (mark + 1 < recurrence.marks.size()
                       && instant(recurrence.marks[mark + 1].at, event.zone) <= earliest)
                    ++mark;
                if (mark < recurrence.marks.size()) {
                    first = recurrence.marks[mark].at;
                    rule.count = recurrence.known - recurrence.marks[mark].index;
                } else {
                    continue;
                }
            } else {
                startHere = true;
            }
        } else if (rule.count > 0 && !recurrence.plain) {
            rule.count = recurrence.known;
        }
        if (rule.count < 0 || (recurrence.rule.count > 0 && rule.count == 0))
            continue;
        icalrecur_iterator *walk = icalrecur_iterator_new(rule, first);
        if (!walk)
            continue;
        if (startHere)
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
