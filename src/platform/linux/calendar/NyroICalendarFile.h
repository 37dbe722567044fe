#pragma once

#include "platform/NyroEventStore.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>
#include <utility>

struct icalcomponent_impl; // libical's component

// The events of one iCalendar file, parsed once and expanded into any window on request: recurrence
// rules, extra and excluded dates and overridden instances; times in their own zone (from the file's
// VTIMEZONE or the system's zone database), in UTC, floating (local) or as whole days.
//
// Whatever the file says, an expansion stays bounded: a rule is walked from near the window, never
// from its first instance, and at most longestRuleWalk steps and mostOccurrencesPerEvent results.
class NyroICalendarFile {
public:
    static constexpr int longestRuleWalk = 20000;
    static constexpr int mostOccurrencesPerEvent = 500;

    // Anything that is not iCalendar gives a file without events. `fallbackIdentifier` names events
    // that carry no UID (a vdir names each file after its event's UID).
    static std::shared_ptr<const NyroICalendarFile> parse(const QByteArray &data, const QString &fallbackIdentifier);
    ~NyroICalendarFile();

    qsizetype componentCount() const;
    // Where the file's events begin and end, in msecs since 1970, every instance counted: a window that
    // misses it holds none of them. A rule without end reaches the largest number.
    std::pair<qint64, qint64> span() const;
    // Occurrences overlapping [start, end), in the order of the file.
    QList<NyroEventStore::Occurrence> occurrences(const QDateTime &start, const QDateTime &end) const;
    void appendOccurrences(const QDateTime &start, const QDateTime &end, QList<NyroEventStore::Occurrence> &into) const;

    // A whole calendar file for one new event, written the way other iCalendar programs expect.
    static QByteArray newEvent(const QString &uid, const QString &title, const QDateTime &start, const QDateTime &end,
                               const QDateTime &stamp);

    // An event's display and sound alarm, as its TRIGGER says: an offset from the start or the end, or
    // an instant of its own.
    struct AlarmTrigger {
        enum class From { start, end, absolute };
        From from = From::start;
        qint64 offset = 0; // seconds; negative before
        QDateTime at;      // for an absolute trigger
        bool operator==(const AlarmTrigger &) const = default;
    };
    // The DISPLAY and AUDIO alarms of one VEVENT (other actions, such as mail, are left out).
    static QList<AlarmTrigger> alarmTriggers(icalcomponent_impl *vevent);
    // When they go off for the occurrence from `start` to `end`. Absolute triggers belong to events that
    // happen once (`once`): repeated, they would ring for every occurrence.
    static QList<QDateTime> alarmTimes(const QList<AlarmTrigger> &triggers, const QDateTime &start,
                                       const QDateTime &end, bool once);

    struct Data;

private:
    explicit NyroICalendarFile(std::unique_ptr<Data> data);
    std::unique_ptr<Data> d;
};
