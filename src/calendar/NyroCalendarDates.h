#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>

#include "core/NyroRecords.h"

// The calendar tab's day arithmetic and its dates as people read them in the chosen language.
namespace NyroCalendarDates {

// The day at the given wall time; a time skipped by a daylight-saving change becomes the next one that
// exists, a time that happens twice the first of the two.
QDateTime wallClock(const QDate &day, int hour, int minute);

// The events that overlap the local day, by start, ties in their loaded order: an event across midnight
// counts on both days.
QList<NyroEvent> eventsOn(const QList<NyroEvent> &events, const QDate &day);

// Abbreviated month and year ("Dec 2026").
QString monthAndYear(const QDate &date, const QLocale &locale);
// The month and year a run of days lies in, both months when it crosses one ("Dec 2026 – Jan 2027").
QString monthsOfWeek(const QDate &first, const QDate &last, const QLocale &locale);
// Wide weekday, abbreviated month and day ("Wednesday, Dec 16").
QString weekdayMonthDay(const QDate &date, const QLocale &locale);
// The abbreviated date style ("Dec 16, 2026").
QString abbreviatedDate(const QDate &date, const QLocale &locale);
// The complete date style ("Wednesday, December 16, 2026").
QString fullDate(const QDate &date, const QLocale &locale);
QString shortWeekday(const QDate &date, const QLocale &locale);
QString dayOfMonth(const QDate &date, const QLocale &locale);
QString shortTime(const QDateTime &time, const QLocale &locale);
// Start and end in the short time style ("09:00 – 10:30"); the start alone when there is no later end.
QString timeRange(const QDateTime &start, const QDateTime &end, const QLocale &locale);

} // namespace NyroCalendarDates
