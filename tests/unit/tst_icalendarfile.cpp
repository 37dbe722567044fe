/*
 * Checks what NyroICalendarFile makes of iCalendar text: which occurrences fall in a window, when
 * they start and end, and when their alarms ring. Rows wrap event lines with vevent() and
 * calendar(), the text is parsed and expanded, mostly over one fixed week, and the result is
 * compared as local-time text. Rules that began long before the window are held against a plain
 * libical walk from their first instance, and damaged or huge input is judged by count alone. All
 * of it relies on the process running in Berlin time, set by a static initialiser before the first
 * QDateTime is built.
 */
#include "platform/linux/calendar/NyroICalendarFile.h"

#include <QTest>

#include <ctime>
#include <libical/ical.h>

// Local time is Berlin's for every row, so daylight saving (29 March 2026) and other zones show.
static const bool berlin = [] {
    // This runs ahead of weekStart because objects in one source file are initialised in the order
    // they are written. tzset() then makes the C library take up the new TZ; without the two calls
    // local times would follow the machine's own zone.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    return true;
}();

namespace {
using Occurrence = NyroEventStore::Occurrence;

// The week under test: Monday 23 to Sunday 29 March 2026, whose Sunday loses an hour.
const QDateTime weekStart(QDate(2026, 3, 23), QTime(0, 0));
// addDays moves the date and keeps midnight, so this is 00:00 on 30 March and the window is 167
// hours long. Adding 7 * 24 hours in seconds would give 01:00 instead.
const QDateTime weekEnd = weekStart.addDays(7);

// Both arguments are whole blocks that end in a line break, because the next BEGIN or END follows
// them directly.
QByteArray calendar(const QByteArray &events, const QByteArray &zones = {})
{
    return "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//test//EN\n" + zones + events + "END:VCALENDAR\n";
}

// Two calls without a uid give VEVENTs that belong together, a series and its override, as the
// moved instance below needs. Separate events in one calendar need a uid each.
QByteArray vevent(const QByteArray &lines, const QByteArray &uid = "e1")
{
    return "BEGIN:VEVENT\nUID:" + uid + "\nSUMMARY:Event\n" + lines + "\nEND:VEVENT\n";
}

// "start/end" in local time, "all day" marked; sorted, so rows do not depend on the file's order.
QStringList shown(const QList<Occurrence> &occurrences)
{
    QStringList result;
    for (const Occurrence &o : occurrences) {
        const QString format = QStringLiteral("yyyy-MM-dd HH:mm");
        result << o.start.toLocalTime().toString(format) + QLatin1Char('/') + o.end.toLocalTime().toString(format)
                      + (o.allDay ? QStringLiteral(" all day") : QString());
    }
    // The year comes first in the text, so this order is also the order of the start times, and
    // expected lists must be written that way.
    result.sort();
    return result;
}
} // namespace

class TestICalendarFile : public QObject {
    Q_OBJECT
private slots:
    void expansion_data();
    void expansion();
    void rulesStartNearTheWindow_data();
    void rulesStartNearTheWindow();
    void badInputStaysBounded_data();
    void badInputStaysBounded();
    void writtenEventReadsBack_data();
    void writtenEventReadsBack();
    void alarms_data();
    void alarms();
};

void TestICalendarFile::expansion_data()
{
    QTest::addColumn<QByteArray>("ics");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("utc") << calendar(vevent("DTSTART:20260324T080000Z\nDTEND:20260324T090000Z"))
                         << QStringList{"2026-03-24 09:00/2026-03-24 10:00"};
    // New York is already on summer time and Berlin is not, so the gap is five hours rather than
    // the usual six: 09:00 there is 13:00 UTC and 14:00 here.
    QTest::newRow("other zone by name")
        << calendar(vevent("DTSTART;TZID=America/New_York:20260324T090000\nDTEND;TZID=America/New_York:20260324T100000"))
        << QStringList{"2026-03-24 14:00/2026-03-24 15:00"};
    QTest::newRow("floating") << calendar(vevent("DTSTART:20260324T090000\nDTEND:20260324T093000"))
                              << QStringList{"2026-03-24 09:00/2026-03-24 09:30"};
    // DTEND of an all-day event names the first day after it, so the 25th alone ends on the 26th
    // at 00:00. The next row leaves DTEND out and must come to the same single day.
    QTest::newRow("all day") << calendar(vevent("DTSTART;VALUE=DATE:20260325\nDTEND;VALUE=DATE:20260326"))
                             << QStringList{"2026-03-25 00:00/2026-03-26 00:00 all day"};
    QTest::newRow("all day without end") << calendar(vevent("DTSTART;VALUE=DATE:20260325"))
                                         << QStringList{"2026-03-25 00:00/2026-03-26 00:00 all day"};
    // Overlap with the window is enough: this event starts two hours before weekStart and must
    // keep its real start instead of being cut at midnight.
    QTest::newRow("from the night before")
        << calendar(vevent("DTSTART;TZID=Europe/Berlin:20260322T220000\nDTEND;TZID=Europe/Berlin:20260323T020000"))
        << QStringList{"2026-03-22 22:00/2026-03-23 02:00"};
    // Walked from near the window, not from 2025; the hour stays 09:00 across the change.
    QTest::newRow("weekly across daylight saving")
        << calendar(vevent("DTSTART;TZID=Europe/Berlin:20250106T090000\nDTEND;TZID=Europe/Berlin:20250106T100000\n"
                          "RRULE:FREQ=WEEKLY;BYDAY=MO,SU"))
        << QStringList{"2026-03-23 09:00/2026-03-23 10:00", "2026-03-29 09:00/2026-03-29 10:00"};
    // The Tuesdays of March 2026 are the 3rd, 10th, 17th and 24th, so 4TU gives the 24th.
    QTest::newRow("monthly by weekday since 2020")
        << calendar(vevent("DTSTART:20200128T090000\nDTEND:20200128T100000\nRRULE:FREQ=MONTHLY;BYDAY=4TU"))
        << QStringList{"2026-03-24 09:00/2026-03-24 10:00"};
    QTest::newRow("yearly all day") << calendar(vevent("DTSTART;VALUE=DATE:20000325\nRRULE:FREQ=YEARLY"))
                                    << QStringList{"2026-03-25 00:00/2026-03-26 00:00 all day"};
    QTest::newRow("count ended") << calendar(vevent("DTSTART:20260101T090000\nRRULE:FREQ=DAILY;COUNT=5")) << QStringList{};
    // UNTIL is a moment: the instance at 09:00 UTC on the 24th comes before it, the one on the
    // 25th does not. Those of 20 to 22 March are over before the week starts.
    QTest::newRow("until in the week")
        << calendar(vevent("DTSTART:20260320T090000Z\nDTEND:20260320T091500Z\nRRULE:FREQ=DAILY;UNTIL=20260324T235959Z"))
        << QStringList{"2026-03-23 10:00/2026-03-23 10:15", "2026-03-24 10:00/2026-03-24 10:15"};
    // Daily at 12:00, less the 24th and 28th by EXDATE. The RDATE adds 18:00 on the 25th and takes
    // the event's one-hour length. The second VEVENT has the same UID, and its RECURRENCE-ID names
    // the 12:00 instance it replaces, so the 26th shows 15:00 only. Seven days, less two, plus
    // one, make the six entries.
    QTest::newRow("excluded, extra and moved instances")
        << calendar(vevent("DTSTART;TZID=Europe/Berlin:20260101T120000\nDTEND;TZID=Europe/Berlin:20260101T130000\n"
                          "RRULE:FREQ=DAILY\nEXDATE;TZID=Europe/Berlin:20260324T120000,20260328T120000\n"
                          "RDATE;TZID=Europe/Berlin:20260325T180000")
                    + vevent("RECURRENCE-ID;TZID=Europe/Berlin:20260326T120000\n"
                            "DTSTART;TZID=Europe/Berlin:20260326T150000\nDTEND;TZID=Europe/Berlin:20260326T160000"))
        << QStringList{"2026-03-23 12:00/2026-03-23 13:00", "2026-03-25 12:00/2026-03-25 13:00",
                       "2026-03-25 18:00/2026-03-25 19:00", "2026-03-26 15:00/2026-03-26 16:00",
                       "2026-03-27 12:00/2026-03-27 13:00", "2026-03-29 12:00/2026-03-29 13:00"};
    // With neither DTEND nor DURATION a timed event has no length but still shows. A DTEND before
    // the start, in the next row, is likewise replaced by the start.
    QTest::newRow("no end") << calendar(vevent("DTSTART:20260324T080000Z"))
                            << QStringList{"2026-03-24 09:00/2026-03-24 09:00"};
    QTest::newRow("end before start") << calendar(vevent("DTSTART:20260324T080000Z\nDTEND:20260324T070000Z"))
                                      << QStringList{"2026-03-24 09:00/2026-03-24 09:00"};
    QTest::newRow("duration") << calendar(vevent("DTSTART:20260324T080000Z\nDURATION:PT90M"))
                              << QStringList{"2026-03-24 09:00/2026-03-24 10:30"};
    QTest::newRow("unknown zone read as local")
        << calendar(vevent("DTSTART;TZID=Mars/Olympus:20260324T090000\nDTEND;TZID=Mars/Olympus:20260324T100000"))
        << QStringList{"2026-03-24 09:00/2026-03-24 10:00"};
    // At the fixed +05:00 that the calendar itself defines, 09:00 is 04:00 UTC and 05:00 in
    // Berlin. If the VTIMEZONE were ignored and the name treated as unknown, 09:00 would show, as
    // in the row above.
    QTest::newRow("the file's own zone")
        << calendar(vevent("DTSTART;TZID=Office:20260324T090000\nDTEND;TZID=Office:20260324T100000"),
                    "BEGIN:VTIMEZONE\nTZID:Office\nBEGIN:STANDARD\nDTSTART:19700101T000000\nTZOFFSETFROM:+0500\n"
                    "TZOFFSETTO:+0500\nEND:STANDARD\nEND:VTIMEZONE\n")
        << QStringList{"2026-03-24 05:00/2026-03-24 06:00"};
    QTest::newRow("outside the week") << calendar(vevent("DTSTART:20260330T090000\nDTEND:20260330T100000"))
                                      << QStringList{};
}

void TestICalendarFile::expansion()
{
    QFETCH(QByteArray, ics);
    QFETCH(QStringList, expected);
    const auto file = NyroICalendarFile::parse(ics, QStringLiteral("fallback"));
    QCOMPARE(shown(file->occurrences(weekStart, weekEnd)), expected);
}

void TestICalendarFile::rulesStartNearTheWindow_data()
{
    QTest::addColumn<QByteArray>("start"); // DTSTART's value, in the zone named
    QTest::addColumn<QByteArray>("zone");  // a TZID, "Z" for UTC, "" for floating
    QTest::addColumn<QByteArray>("rule");
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<int>("days");

    const QDateTime week = weekStart;
    // COUNT is what makes a late start hard, because the walk must know how many instances went
    // before. Here 4095 daily instances precede 23 March 2026, which leaves 905 of the 5000.
    QTest::newRow("daily, counted, since 2015") << QByteArray("20150105T090000") << QByteArray("Europe/Berlin")
                                                << QByteArray("FREQ=DAILY;COUNT=5000") << week << 7;
    QTest::newRow("every third day, counted, floating") << QByteArray("20150105T233000") << QByteArray()
                                                        << QByteArray("FREQ=DAILY;INTERVAL=3;COUNT=5000") << week << 7;
    QTest::newRow("every five hours") << QByteArray("20190101T090000") << QByteArray("Z")
                                      << QByteArray("FREQ=HOURLY;INTERVAL=5") << week << 7;
    // Starting at half past, the rule meets 02:30 on 29 March, a wall time that Berlin skips. It
    // is the same instant as 03:30, so the two must come out as one.
    QTest::newRow("hourly, counted, across the change of clocks")
        << QByteArray("20250101T003000") << QByteArray("Europe/Berlin") << QByteArray("FREQ=HOURLY;COUNT=100000")
        << week << 7;
    // Seven does not divide 60, so the minutes shift from hour to hour, and a walk begun nearby
    // has to land on the same beat as one from the first instance.
    QTest::newRow("every seven minutes, counted") << QByteArray("20260101T000000") << QByteArray("Z")
                                                  << QByteArray("FREQ=MINUTELY;INTERVAL=7;COUNT=2000000") << week << 2;
    // 90,000 steps of 13 seconds last about 13.5 days, so the rule is still running in this
    // window. A day holds some 6,646 of them, which is where the cap per event can come into play.
    QTest::newRow("every 13 seconds, counted") << QByteArray("20260321T000007") << QByteArray("Z")
                                               << QByteArray("FREQ=SECONDLY;INTERVAL=13;COUNT=90000") << week << 1;
    QTest::newRow("fortnightly, counted, ends in the week") << QByteArray("20100325T180000") << QByteArray("Europe/Berlin")
                                                            << QByteArray("FREQ=WEEKLY;INTERVAL=2;COUNT=418") << week << 7;
    QTest::newRow("monthly on the 24th, counted") << QByteArray("20000124T120000") << QByteArray("America/New_York")
                                                  << QByteArray("FREQ=MONTHLY;COUNT=400") << week << 7;
    // Months without a 31st give no instance and use up none of the count. Counting months instead
    // would end the rule in December 2024, before this window; with seven instances a year it
    // still reaches 31 March 2026.
    QTest::newRow("monthly on the 31st, counted") << QByteArray("20000131T120000") << QByteArray("Z")
                                                  << QByteArray("FREQ=MONTHLY;COUNT=300") << QDateTime(QDate(2026, 3, 28), QTime(0, 0)) << 7;
    QTest::newRow("every 29 February, counted") << QByteArray("19000228T120000") << QByteArray()
                                                << QByteArray("FREQ=YEARLY;BYMONTHDAY=28;BYMONTH=2;COUNT=200")
                                                << QDateTime(QDate(2026, 2, 23), QTime(0, 0)) << 7;
    // 846 whole weeks of five instances, 4230 in all, lie before this window, so the count of 5000
    // has not run out.
    QTest::newRow("weekdays, counted, since 2010") << QByteArray("20100104T083000") << QByteArray("Europe/Berlin")
                                                   << QByteArray("FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR;COUNT=5000") << week << 7;
    QTest::newRow("last Sunday, counted") << QByteArray("19900325T100000") << QByteArray("Europe/Berlin")
                                          << QByteArray("FREQ=MONTHLY;BYDAY=-1SU;COUNT=1000") << week << 7;
    // BYSETPOS=2 picks the second date from the month's weekdays. March 2026 begins on a Sunday,
    // so that is Tuesday the 3rd.
    QTest::newRow("second weekday of the month, counted") << QByteArray("20000103T090000") << QByteArray("Z")
                                                          << QByteArray("FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=2;COUNT=400")
                                                          << QDateTime(QDate(2026, 3, 1), QTime(0, 0)) << 7;
    // Two instances a day since 1970 put about 41,000 before the week. Where longestRuleWalk is
    // smaller than that, the walk in the test stops early and expects nothing.
    QTest::newRow("counted past the longest walk") << QByteArray("19700101T090000") << QByteArray("Z")
                                                   << QByteArray("FREQ=DAILY;BYHOUR=9,21;COUNT=100000") << week << 7;
    // The rule begins inside the week, so nothing may appear for the days before DTSTART.
    QTest::newRow("window before the first instance") << QByteArray("20260325T090000") << QByteArray("Z")
                                                      << QByteArray("FREQ=DAILY;COUNT=10") << week << 7;
}

// Whatever point a walk starts from, the week holds the instances a walk from the first one finds (up
// to the longest walk): compared here with libical walking from the first instance.
void TestICalendarFile::rulesStartNearTheWindow()
{
    QFETCH(QByteArray, start);
    QFETCH(QByteArray, zone);
    QFETCH(QByteArray, rule);
    QFETCH(QDateTime, from);
    QFETCH(int, days);
    const QDateTime to = from.addDays(days);

    const QByteArray property = zone.isEmpty() ? "DTSTART:" + start
        : zone == "Z"                          ? "DTSTART:" + start + "Z"
                                               : "DTSTART;TZID=" + zone + ":" + start;
    // The half hour must match the 30 * 60 seconds added in the loop below, since an instance
    // counts as in the window when its end lies after the window's start.
    const auto file = NyroICalendarFile::parse(calendar(vevent(property + "\nDURATION:PT30M\nRRULE:" + rule)), {});
    // This list is not sorted, so the comparison also demands that occurrences() returns a series
    // in time order.
    QStringList found;
    for (const Occurrence &o : file->occurrences(from, to))
        found << o.start.toUTC().toString(Qt::ISODate);

    QStringList walked;
    icaltimezone *tz = zone.isEmpty() || zone == "Z" ? nullptr : icaltimezone_get_builtin_timezone(zone.constData());
    icaltimetype first = icaltime_from_string(start.constData());
    // The start text carries no Z and libical reads it as floating, so UTC has to be set by hand.
    if (zone == "Z")
        first.zone = icaltimezone_get_utc_timezone();
    icalrecur_iterator *walk = icalrecur_iterator_new(icalrecurrencetype_from_string(rule.constData()), first);
    // A rule with neither COUNT nor UNTIL has no end of its own, so the number of steps is limited
    // here.
    for (int i = 0; i < NyroICalendarFile::longestRuleWalk; ++i) {
        const icaltimetype next = icalrecur_iterator_next(walk);
        if (icaltime_is_null_time(next))
            break;
        // The iterator steps in wall-clock time. For a named zone each result becomes an instant
        // by that zone's offset on that date, which keeps 09:00 at 09:00 across a change of
        // clocks. A floating time goes through the local constructor and so means Berlin.
        const QDateTime at = zone == "Z" ? QDateTime::fromSecsSinceEpoch(icaltime_as_timet(next), Qt::UTC)
            : tz ? QDateTime::fromSecsSinceEpoch(icaltime_as_timet_with_zone(next, tz), Qt::UTC)
                 : QDateTime(QDate(next.year, next.month, next.day), QTime(next.hour, next.minute, next.second));
        // Instances arrive in ascending order, so the first one at or past the end finishes the
        // walk. The second condition applies the cap per event; without it a dense rule would list
        // more here than in found.
        if (at >= to || walked.size() == NyroICalendarFile::mostOccurrencesPerEvent)
            break;
        // A wall time that the change of clocks skips is the same instant as the hour after it.
        if (at.addSecs(30 * 60) > from && !walked.contains(at.toUTC().toString(Qt::ISODate)))
            walked << at.toUTC().toString(Qt::ISODate);
    }
    icalrecur_iterator_free(walk);
    QCOMPARE(found, walked);
}

void TestICalendarFile::badInputStaysBounded_data()
{
    QTest::addColumn<QByteArray>("ics");
    QTest::addColumn<int>("expected"); // occurrences in the week

    const QByteArray whole = calendar(vevent("DTSTART:20260324T090000\nDTEND:20260324T100000"));
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("not iCalendar") << QByteArray("PK\x03\x04 binary \xff\xfe junk\n") << 0;
    // Half of these 152 bytes ends inside the SUMMARY line, ahead of DTSTART, so the event has no
    // start to be shown at.
    QTest::newRow("truncated") << whole.left(whole.size() / 2) << 0;
    // The week has 601,200 seconds, so it is the cap and not the end of the week that limits this
    // list.
    QTest::newRow("every second, forever")
        << calendar(vevent("DTSTART:20000101T000000Z\nRRULE:FREQ=SECONDLY")) << NyroICalendarFile::mostOccurrencesPerEvent;
    // 142,000 instances before the week: shown all the same, not lost past a walk from the first.
    QTest::newRow("hourly, counted, since 2010")
        << calendar(vevent("DTSTART:20100101T000000Z\nDURATION:PT30M\nRRULE:FREQ=HOURLY;COUNT=200000")) << 7 * 24 - 1; // the week is an hour short
    // Ten million minutes are about 6,944 days, so this rule ran out in January 2019 and zero is
    // the true answer, not a list cut short.
    QTest::newRow("millions counted")
        << calendar(vevent("DTSTART:20000101T000000Z\nRRULE:FREQ=MINUTELY;COUNT=10000000")) << 0;

    QByteArray many;
    // The product moves only the minute digits: i = 49 gives 104900, or 10:49:00, so the times
    // stay valid. With a UID of its own each event has one occurrence, so the cap per event leaves
    // all 10,000 standing.
    for (int i = 0; i < 10000; ++i)
        many += vevent("DTSTART:20260325T" + QByteArray::number(100000 + i % 50 * 100) + "Z", "e" + QByteArray::number(i));
    QTest::newRow("10,000 events") << calendar(many) << 10000;
}

void TestICalendarFile::badInputStaysBounded()
{
    QFETCH(QByteArray, ics);
    QFETCH(int, expected);
    const auto file = NyroICalendarFile::parse(ics, QStringLiteral("fallback"));
    // Only the number is compared. Work without a bound would show as a test that does not finish.
    QCOMPARE(file->occurrences(weekStart, weekEnd).size(), expected);
}

void TestICalendarFile::writtenEventReadsBack_data()
{
    QTest::addColumn<QString>("title");
    QTest::newRow("plain") << QStringLiteral("Dentist");
    // Comma, semicolon, backslash and line break are the characters that iCalendar text has to
    // escape.
    QTest::newRow("escapes") << QStringLiteral("Lunch, then; a\\b\nsecond line");
    QTest::newRow("non-ASCII") << QStringLiteral("اجتماع 会议 Café 🎉");
}

void TestICalendarFile::writtenEventReadsBack()
{
    QFETCH(QString, title);
    // This is after the clocks have jumped that morning, so the offset is +2. An event written
    // with midnight's +1 would come back an hour off.
    const QDateTime start(QDate(2026, 3, 29), QTime(7, 30));
    const QDateTime end = start.addSecs(90 * 60);
    const QByteArray ics = NyroICalendarFile::newEvent(QStringLiteral("ABC-1"), title, start, end, start);
    const auto occurrences = NyroICalendarFile::parse(ics, {})->occurrences(weekStart, weekEnd);
    QCOMPARE(occurrences.size(), 1);
    QCOMPARE(occurrences.first().identifier, QStringLiteral("ABC-1"));
    QCOMPARE(occurrences.first().title, title);
    QCOMPARE(occurrences.first().start, start);
    QCOMPARE(occurrences.first().end, end);
    QVERIFY(!occurrences.first().allDay);
}

QTEST_GUILESS_MAIN(TestICalendarFile)
#include "tst_icalendarfile.moc"

void TestICalendarFile::alarms_data()
{
    QTest::addColumn<QByteArray>("ics");
    QTest::addColumn<QStringList>("expected"); // per occurrence, sorted: "start: trigger, trigger"

    const QByteArray timed = "DTSTART:20260324T080000Z\nDTEND:20260324T090000Z\n";
    auto alarm = [](const QByteArray &lines) { return "BEGIN:VALARM\n" + lines + "\nEND:VALARM\n"; };
    QTest::newRow("before the start, display")
        << calendar(vevent(timed + alarm("ACTION:DISPLAY\nDESCRIPTION:x\nTRIGGER:-PT10M")))
        << QStringList{"24 09:00: 08:50"};
    // RELATED=END counts from 10:00, giving 09:55. The absolute trigger is 13:00 in Berlin a day
    // earlier, yet is expected second: triggers keep the order of the file.
    QTest::newRow("sound, from the end, absolute; mail left out")
        << calendar(vevent(timed + alarm("ACTION:AUDIO\nTRIGGER;RELATED=END:-PT5M")
                           + alarm("ACTION:DISPLAY\nDESCRIPTION:x\nTRIGGER;VALUE=DATE-TIME:20260323T120000Z")
                           + alarm("ACTION:EMAIL\nSUMMARY:x\nDESCRIPTION:x\nATTENDEE:mailto:a@b.c\nTRIGGER:-PT1H")))
        << QStringList{"24 09:00: 09:55, 23 13:00"};
    QTest::newRow("after the start")
        << calendar(vevent(timed + alarm("ACTION:DISPLAY\nDESCRIPTION:x\nTRIGGER:PT0S")))
        << QStringList{"24 09:00: 09:00"};
    // An absolute trigger would ring for every occurrence; relative ones follow each.
    QTest::newRow("repeated")
        << calendar(vevent("DTSTART:20260324T080000Z\nDTEND:20260324T090000Z\nRRULE:FREQ=DAILY;COUNT=2\n"
                           + alarm("ACTION:DISPLAY\nDESCRIPTION:x\nTRIGGER:-PT15M")
                           + alarm("ACTION:DISPLAY\nDESCRIPTION:x\nTRIGGER;VALUE=DATE-TIME:20260323T120000Z")))
        << QStringList{"24 09:00: 08:45", "25 09:00: 08:45"};
    // An alarm needs both parts: the first has no TRIGGER and the second no ACTION, so the event
    // shows with an empty list.
    QTest::newRow("no trigger, no action") << calendar(vevent(timed + alarm("ACTION:DISPLAY\nDESCRIPTION:x")
                                                              + alarm("TRIGGER:-PT5M")))
                                           << QStringList{"24 09:00: "};
}

void TestICalendarFile::alarms()
{
    QFETCH(QByteArray, ics);
    QFETCH(QStringList, expected);
    QStringList got;
    for (const Occurrence &o : NyroICalendarFile::parse(ics, QStringLiteral("f"))->occurrences(weekStart, weekEnd)) {
        QStringList times;
        // The day is printed only when the trigger falls on another date than the occurrence, so a
        // wrong day cannot pass for a right hour.
        for (const QDateTime &t : o.alarms)
            times << (t.toLocalTime().date() == o.start.toLocalTime().date() ? t.toLocalTime().toString(QStringLiteral("HH:mm"))
                                                                             : t.toLocalTime().toString(QStringLiteral("dd HH:mm")));
        got << o.start.toLocalTime().toString(QStringLiteral("dd HH:mm")) + QStringLiteral(": ") + times.join(QStringLiteral(", "));
    }
    got.sort();
    QCOMPARE(got, expected);
}
