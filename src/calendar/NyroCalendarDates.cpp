/*
 * Works out which events touch a local day, finds a real instant for a wall-clock time, and turns
 * dates and times into text for a locale. Where Qt has no ready format, orderOf sorts the locale
 * into one of three date orders, and a fixed pattern for that order goes to QLocale, which
 * supplies the month and weekday names. The functions keep no state, so results depend on the
 * arguments and the system time zone.
 */
#include "calendar/NyroCalendarDates.h"

#include <algorithm>

namespace NyroCalendarDates {

namespace {
// Patterns by the order a language writes its dates in; Qt has no skeletons to derive them from.
enum class Order { monthFirst, dayFirst, yearFirst };

// The tests run from special to general: Chinese in any territory is year first, English is month
// first except in the United Kingdom, and whatever is left falls through to day first.
Order orderOf(const QLocale &locale)
{
    if (locale.language() == QLocale::Chinese)
        return Order::yearFirst;
    if (locale.language() == QLocale::English && locale.territory() != QLocale::UnitedKingdom)
        return Order::monthFirst;
    return Order::dayFirst;
}
} // namespace

QDateTime wallClock(const QDate &day, int hour, int minute)
{
    const QTime wanted(hour, minute);
    QDateTime result(day, wanted);
    // A skipped hour leaves the wall time without an instant: walk forward to the first that has one.
    for (int step = 1; !result.isValid() && step <= 24 * 60; ++step)
        result = QDateTime(day, wanted.addSecs(step * 60));
    // Still invalid when the day itself is invalid, since no minute can mend that, so callers have
    // to check. With 02:00 to 03:00 skipped, an invalid 02:30 reaches 03:00 at step 30.
    return result;
}

QList<NyroEvent> eventsOn(const QList<NyroEvent> &events, const QDate &day)
{
    const QDateTime dayStart(day, QTime(0, 0));
    const QDateTime dayEnd(day.addDays(1), QTime(0, 0));
    QList<NyroEvent> result;
    // An invalid day, or one with no valid day after it, gives an empty list.
    if (!dayEnd.isValid())
        return result;
    for (const NyroEvent &event : events) {
        // Both comparisons are strict: 23:00 to 01:00 counts on both days, but an event ending
        // exactly at 00:00 does not count on the day that begins then.
        if (event.start < dayEnd && event.end > dayStart)
            result.append(event);
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const NyroEvent &a, const NyroEvent &b) { return a.start < b.start; });
    return result;
}

QString monthAndYear(const QDate &date, const QLocale &locale)
{
    return locale.toString(date, orderOf(locale) == Order::yearFirst ? QStringLiteral("yyyy年M月")
                                                                      : QStringLiteral("MMM yyyy"));
}

QString monthsOfWeek(const QDate &first, const QDate &last, const QLocale &locale)
{
    if (first.year() == last.year() && first.month() == last.month())
        return monthAndYear(first, locale);
    const QString dash = QStringLiteral(" \u2013 ");
    if (orderOf(locale) == Order::yearFirst) {
        // The year leads here, so the second month repeats it only when it differs: "2026年11月 –
        // 12月", but "2026年12月 – 2027年1月".
        return monthAndYear(first, locale) + dash
            + locale.toString(last, first.year() == last.year() ? QStringLiteral("M月") : QStringLiteral("yyyy年M月"));
    }
    // Within one year the year is said once, at the end ("Nov – Dec 2026").
    const QString from = first.year() == last.year() ? locale.toString(first, QStringLiteral("MMM")) : monthAndYear(first, locale);
    return from + dash + monthAndYear(last, locale);
}

QString weekdayMonthDay(const QDate &date, const QLocale &locale)
{
    switch (orderOf(locale)) {
    case Order::monthFirst: return locale.toString(date, QStringLiteral("dddd, MMM d"));
    case Order::yearFirst: return locale.toString(date, QStringLiteral("M月d日 dddd"));
    case Order::dayFirst: break;
    }
    return locale.toString(date, QStringLiteral("dddd d MMM"));
}

QString abbreviatedDate(const QDate &date, const QLocale &locale)
{
    switch (orderOf(locale)) {
    case Order::monthFirst: return locale.toString(date, QStringLiteral("MMM d, yyyy"));
    case Order::yearFirst: return locale.toString(date, QStringLiteral("yyyy年M月d日"));
    case Order::dayFirst: break;
    }
    return locale.toString(date, QStringLiteral("d MMM yyyy"));
}

QString fullDate(const QDate &date, const QLocale &locale)
{
    return locale.toString(date, QLocale::LongFormat);
}

QString shortWeekday(const QDate &date, const QLocale &locale)
{
    return locale.dayName(date.dayOfWeek(), QLocale::ShortFormat);
}

QString dayOfMonth(const QDate &date, const QLocale &locale)
{
    return locale.toString(date.day());
}

QString shortTime(const QDateTime &time, const QLocale &locale)
{
    // Converted to local time first, so a time stored in another zone shows the user's own clock.
    const QString shown = locale.toString(time.toLocalTime().time(), QLocale::ShortFormat);
    if (locale.language() != QLocale::Urdu || locale.zeroDigit() != u"0")
        return shown;
    // Qt's Urdu writes times in Latin digits beside Urdu words; a time reads in Urdu's own digits
    // (Extended Arabic-Indic, ۰ to ۹), as Arabic's read in its own.
    QString urdu = shown;
    for (QChar &c : urdu) {
        // The two digit runs are both consecutive, so an offset is enough: '7' is 7 past '0' and
        // becomes U+06F7.
        if (c >= u'0' && c <= u'9')
            c = QChar(char16_t(0x06F0 + (c.unicode() - u'0')));
    }
    return urdu;
}

QString timeRange(const QDateTime &start, const QDateTime &end, const QLocale &locale)
{
    // An invalid, equal or earlier end would make a meaningless range.
    if (!end.isValid() || end <= start)
        return shortTime(start, locale);
    return shortTime(start, locale) + QStringLiteral(" \u2013 ") + shortTime(end, locale);
}

} // namespace NyroCalendarDates
