/*
 * Checks the calendar tab from the outside: a view is driven by clicks, keys and direct calls,
 * then its agenda, day buttons and form are compared with what the store and the calendar behind
 * it hold. Most tests build a fixture around a test platform whose clock stands on a fixed day, so
 * the expected dates can be written as offsets from it. Events reach the view through the store,
 * which has to be refreshed after the calendar behind it is changed directly. Dates, labels and
 * colours are also checked through their helper functions without a view, and one test reads real
 * calendar folders from disk.
 */
#include "core/NyroCalendarLabels.h"
#include "calendar/NyroCalendarControls.h"
#include "calendar/NyroCalendarDates.h"
#include "calendar/NyroCalendarView.h"
#include "calendar/NyroEventForm.h"
#include "calendar/NyroEventRow.h"
#include "core/NyroLanguage.h"
#include "core/NyroStore.h"
#include "NyroTestPlatform.h"
#include "RecordingWorkspace.h"
#include "platform/linux/calendar/NyroVdirEventStore.h"
#include "ui/NyroPalette.h"
#include "ui/NyroPicker.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QScrollArea>
#include <QSet>
#include <QTest>

#include <ctime>

// Set during static initialisation, before main and before a test makes a local time. The tests of
// 29 March 2026 rely on it: Berlin's clocks go forward that night, and in another zone the hour
// they expect to be missing could exist.
static const bool berlin = [] {
    qputenv("TZ", "Europe/Berlin");
    tzset();
    return true;
}();

namespace {
using Access = NyroEventStore::Access;

// Wednesday 25 March 2026.
const QDate today(2026, 3, 25);

// A shown calendar view on its own store. The members are destroyed in reverse order, so the view
// goes before the store it points to, and the store before the platform parts. Tests may replace
// the view alone, and the store keeps its state meanwhile.
struct CalendarViewFixture {
    NyroTestPlatform env;
    std::shared_ptr<RecordingWorkspace> workspace = std::make_shared<RecordingWorkspace>();
    std::unique_ptr<NyroStore> store;
    std::unique_ptr<NyroCalendarView> view;

    // The clock and the access state are set before the store and the view are built, since both
    // are there to be read from the first display on.
    explicit CalendarViewFixture(QTime now = QTime(10, 0), Access access = Access::FullAccess)
    {
        env.clock->set(QDateTime(today, now));
        env.eventStore->state = access;
        NyroPlatform platform = env.platform();
        // Replaces the platform's workspace with a recording one, so a test can count the
        // addresses the view asked to open.
        platform.workspace = workspace;
        store = std::make_unique<NyroStore>(platform);
        view = std::make_unique<NyroCalendarView>(store.get());
        view->setPalette(NyroPalette::qtPalette(false));
        view->resize(640, 300);
        view->show();
    }

    // Puts an event straight into the fake calendar, past the form and its checks. The refresh is
    // needed for the store, and through it the view, to take notice.
    void add(const QString &title, const QDateTime &start, const QDateTime &end, bool allDay = false)
    {
        env.eventStore->stored.append({title, title, start, end, allDay, QString()});
        store->refreshCalendar();
    }

    QDate visibleStart() const { return store->calendarVisibleStart().date(); }
};

// A local time counted in days from today: at(1, 22) is 26 March at 22:00, and at(1, 0) is the
// midnight that ends today.
QDateTime at(int dayOffset, int hour, int minute = 0)
{
    return QDateTime(today.addDays(dayOffset), QTime(hour, minute));
}
} // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data supplies the rows
// for the test it is named after. The tests share no state beyond the time zone and the date, so
// they can run alone or in any order.
class TestCalendarView : public QObject {
    Q_OBJECT
private slots:
    void firstDisplayShowsToday();
    void arrowsAndTodayMoveTheWindow();
    void overnightEventCountsOnBothDays();
    void newEventProposals_data();
    void newEventProposals();
    void blankTitleIsRefused();
    void savedEventTakesTheFormsTimeOnThePickedDay();
    void pickingADayClosesTheForm();
    void halfFilledFormOutlivesTheView();
    void eventGoesToThePickedCalendar();
    void selectionOutsideTheWindowFollowsIt();
    void accessView_data();
    void accessView();
    void datesInTheChosenLanguage_data();
    void datesInTheChosenLanguage();
    void skippedHourBecomesTheNextThatExists();
    void weekAcrossMonthsNamesBoth_data();
    void weekAcrossMonthsNamesBoth();
    void rowsShowStartAndEnd();
    void sameNamedCalendarsStandApart();
    void timesInTheLanguagesDigits_data();
    void timesInTheLanguagesDigits();
    void eventsWearTheirCalendarsColour();
};

// Events added after the view is on screen must still reach it. The all-day event is added second
// yet expected first, and tomorrow's event must not count towards today's two.
void TestCalendarView::firstDisplayShowsToday()
{
    CalendarViewFixture f;
    f.add(QStringLiteral("Standup"), at(0, 9), at(0, 9, 30));
    // An all-day event runs from midnight to the next midnight, here from 25 March 0:00 to 26
    // March 0:00.
    f.add(QStringLiteral("All hands"), at(0, 0), at(1, 0), true);
    f.add(QStringLiteral("Tomorrow"), at(1, 9), at(1, 10));

    QCOMPARE(f.view->weekDays().first(), today);
    QCOMPARE(f.view->selectedDay(), today);
    const auto first = f.view->dayButtons().first()->state();
    QVERIFY(first.today && first.selected && first.hasEvents);
    QVERIFY(!f.view->dayButtons().at(2)->state().hasEvents);
    QCOMPARE(f.view->agendaNames(), QStringList({"All hands", "Standup"}));
    QCOMPARE(f.view->agendaTimes().first(), QStringLiteral("All day"));
    QCOMPARE(f.view->agendaCount(), QStringLiteral("2 events"));

    // Going to today when it is already shown must change neither the window nor the agenda.
    f.view->goToToday();
    QCOMPARE(f.visibleStart(), today);
    QCOMPARE(f.view->agendaNames(), QStringList({"All hands", "Standup"}));

    // The buttons follow the window's days, so index 2 is 27 March, which has no events.
    QTest::mouseClick(f.view->dayButtons().at(2), Qt::LeftButton);
    QCOMPARE(f.view->selectedDay(), today.addDays(2));
    QVERIFY(f.view->showsEmptyDay());
    QCOMPARE(f.view->agendaCount(), QStringLiteral("0 events"));
}

// Two steps of a week lead from 25 March to 8 April. The day picked before, 28 March, falls
// outside the new window, and the selection goes to the window's first day instead of keeping its
// place as the fourth.
void TestCalendarView::arrowsAndTodayMoveTheWindow()
{
    CalendarViewFixture f;
    f.view->pickDay(today.addDays(3));
    f.view->navigate(NyroCalendarView::days);
    f.view->navigate(NyroCalendarView::days);
    QCOMPARE(f.visibleStart(), today.addDays(14));
    QCOMPARE(f.view->selectedDay(), today.addDays(14));
    QCOMPARE(f.view->dayButtons().first()->state().day, today.addDays(14));
    QVERIFY(!f.view->dayButtons().first()->state().today);

    f.view->goToToday();
    QCOMPARE(f.visibleStart(), today);
    QCOMPARE(f.view->selectedDay(), today);
}

// From 26 March 22:00 to 27 March 2:00: both days are marked and the 28th is not. The second day's
// agenda must list the event too, although it began the evening before.
void TestCalendarView::overnightEventCountsOnBothDays()
{
    CalendarViewFixture f;
    f.add(QStringLiteral("Night train"), at(1, 22), at(2, 2));
    QVERIFY(f.view->dayButtons().at(1)->state().hasEvents);
    QVERIFY(f.view->dayButtons().at(2)->state().hasEvents);
    QVERIFY(!f.view->dayButtons().at(3)->state().hasEvents);
    f.view->pickDay(today.addDays(2));
    QCOMPARE(f.view->agendaNames(), QStringList{"Night train"});
    QCOMPARE(f.view->agendaCount(), QStringLiteral("1 event"));
}

// Day columns are offsets from today, 25 March. The proposed day may differ from the picked one,
// and the window may have to move to show it.
void TestCalendarView::newEventProposals_data()
{
    QTest::addColumn<QTime>("now");
    QTest::addColumn<int>("windowStart"); // days from today
    QTest::addColumn<int>("picked");
    QTest::addColumn<int>("proposedDay");
    QTest::addColumn<QTime>("proposedTime");
    QTest::addColumn<int>("newWindowStart");

    // A day other than today gets a fixed 9:00, whatever the clock says.
    QTest::newRow("another day") << QTime(10, 0) << 0 << 2 << 2 << QTime(9, 0) << 0;
    // Today gets the next full hour, so 14:20 gives 15:00.
    QTest::newRow("today") << QTime(14, 20) << 0 << 0 << 0 << QTime(15, 0) << 0;
    // After 23:00 the next full hour belongs to tomorrow, so the proposal becomes tomorrow at
    // 9:00. Tomorrow is still in the window, which stays.
    QTest::newRow("today at 23:10") << QTime(23, 10) << 0 << 0 << 1 << QTime(9, 0) << 0;
    // The window starts on 19 March, so today is its seventh and last day. The proposal, 26 March,
    // lies outside, and the window must move to start there.
    QTest::newRow("23:10 on the window's last day") << QTime(23, 10) << -6 << 0 << 1 << QTime(9, 0) << 1;
}

void TestCalendarView::newEventProposals()
{
    QFETCH(QTime, now);
    QFETCH(int, windowStart);
    QFETCH(int, picked);
    QFETCH(int, proposedDay);
    QFETCH(QTime, proposedTime);
    QFETCH(int, newWindowStart);

    CalendarViewFixture f(now);
    // The window is moved first, so that the picked day lies inside it: in the last row today is
    // only reached as the end of a window that began six days earlier.
    f.store->setCalendarVisibleStart(at(windowStart, 0));
    f.view->pickDay(today.addDays(picked));
    // Values left in the form before it is opened. The checks at the end want an empty title and
    // 60 minutes, so beginEvent has to reset both.
    f.view->form()->setTitle(QStringLiteral("left over"));
    f.view->form()->setDuration(120);
    f.view->beginEvent();

    QVERIFY(f.view->isCreating());
    QCOMPARE(f.view->selectedDay(), today.addDays(proposedDay));
    QCOMPARE(f.view->form()->time(), proposedTime);
    QCOMPARE(f.visibleStart(), today.addDays(newWindowStart));
    QCOMPARE(f.view->form()->title(), QString());
    QCOMPARE(f.view->form()->duration(), 60);
}

// A title of spaces counts as blank. The disabled button is not enough, since Return in the title
// field also asks to save: that way must refuse too, keep the form open and say why.
void TestCalendarView::blankTitleIsRefused()
{
    CalendarViewFixture f;
    f.view->beginEvent();
    f.view->form()->setTitle(QStringLiteral("   "));
    QVERIFY(!f.view->form()->saveButton()->isEnabled());

    QTest::keyClick(f.view->form()->titleField(), Qt::Key_Return);
    QVERIFY(f.view->isCreating());
    QCOMPARE(f.view->form()->message(), QStringLiteral("Please enter an event title."));
    // The refusal has to come before the calendar is asked to save anything.
    QVERIFY(f.env.eventStore->savedTo.isEmpty());

    f.view->form()->setTitle(QStringLiteral("Run"));
    QVERIFY(f.view->form()->saveButton()->isEnabled());
}

// The day comes from the selection and the time from the form: 29 March, 7:30, plus 30 minutes
// gives 8:00. The clocks go forward that night, so counting seven and a half hours from midnight
// would wrongly give 8:30; the time has to be set as wall-clock time.
void TestCalendarView::savedEventTakesTheFormsTimeOnThePickedDay()
{
    CalendarViewFixture f;
    f.view->pickDay(today.addDays(4)); // Sunday 29 March
    f.view->beginEvent();
    f.view->form()->setTitle(QStringLiteral("Run"));
    f.view->form()->setTime(QTime(7, 30));
    f.view->form()->setDuration(30);
    QTest::mouseClick(f.view->form()->saveButton(), Qt::LeftButton);

    QVERIFY(!f.view->isCreating());
    const auto &saved = f.env.eventStore->stored.constLast();
    QCOMPARE(saved.start, at(4, 7, 30));
    QCOMPARE(saved.end, at(4, 8, 0));
    // The agenda must show the saved event with no refresh asked for by the test.
    QCOMPARE(f.view->agendaNames(), QStringList{"Run"});
}

// Picking a day gives the form up. What was typed must not be saved on the way out, even though
// the title alone would be enough to save it.
void TestCalendarView::pickingADayClosesTheForm()
{
    CalendarViewFixture f;
    f.view->beginEvent();
    f.view->form()->setTitle(QStringLiteral("Never saved"));
    QTest::mouseClick(f.view->dayButtons().at(1), Qt::LeftButton);
    QVERIFY(!f.view->isCreating());
    QVERIFY(f.env.eventStore->stored.isEmpty());
}

// The panel closes 0.42 s after the pointer leaves and its views go with it; the form comes back as
// it was left, until it is saved or given up.
void TestCalendarView::halfFilledFormOutlivesTheView()
{
    CalendarViewFixture f;
    f.view->pickDay(today.addDays(2));
    f.view->beginEvent();
    // Typed key by key into the real field, the way a person leaves a form half filled.
    QTest::keyClicks(f.view->form()->titleField(), QStringLiteral("Dentist"));
    f.view->form()->setTime(QTime(15, 45));
    f.view->form()->setDuration(30);

    // The new view is built before the assignment destroys the old one. The draft must therefore
    // already be in the store while the form is being filled, not written when the view goes, and
    // the old view's end must not take it away.
    f.view = std::make_unique<NyroCalendarView>(f.store.get());
    QVERIFY(f.view->isCreating());
    QCOMPARE(f.view->selectedDay(), today.addDays(2));
    QCOMPARE(f.view->form()->title(), QStringLiteral("Dentist"));
    QCOMPARE(f.view->form()->time(), QTime(15, 45));
    QCOMPARE(f.view->form()->duration(), 30);

    QTest::keyClick(f.view->form()->titleField(), Qt::Key_Return);
    QCOMPARE(f.env.eventStore->stored.constLast().start, at(2, 15, 45));
    // Saving has to clear the draft, or the next view would open with an event that is already in
    // the calendar.
    QVERIFY(!f.store->eventDraft());
    f.view = std::make_unique<NyroCalendarView>(f.store.get());
    QVERIFY(!f.view->isCreating());

    // Given up by picking another day: nothing comes back.
    f.view->beginEvent();
    // A draft exists again from here, so the next check shows that picking a day removes it from
    // the store and not only from the screen.
    QTest::keyClicks(f.view->form()->titleField(), QStringLiteral("Maybe"));
    f.view->pickDay(today.addDays(1));
    f.view = std::make_unique<NyroCalendarView>(f.store.get());
    QVERIFY(!f.view->isCreating());
}

void TestCalendarView::eventGoesToThePickedCalendar()
{
    CalendarViewFixture f;
    // The flag after the colour says whether a calendar takes events. The one that does not stands
    // between the two that do, so the picker's rows do not match the positions in this list.
    f.env.eventStore->calendarList = {{"personal", "Personal", {}, true},
                                      {"birthdays", "Birthdays", {}, false},
                                      {"work", "Work", {}, true}};
    f.store->refreshCalendar();
    // Reads the picker through the fixture each time it is called, so it still works after the
    // view has been replaced.
    const auto offered = [&f] {
        QStringList names;
        for (int i = 0; i < f.view->form()->calendarPicker()->count(); ++i)
            names << f.view->form()->calendarPicker()->itemText(i);
        return names;
    };
    // Only calendars that take events, the first of them unless another is picked.
    f.view->beginEvent();
    QCOMPARE(offered(), QStringList({"Personal", "Work"}));
    QCOMPARE(f.view->form()->calendar(), QStringLiteral("personal"));
    // One step down from Personal lands on Work, the second row of the picker but the third
    // calendar of the list. The form must answer with the id of the row's calendar, not with one
    // found by position.
    QTest::keyClick(f.view->form()->calendarPicker(), Qt::Key_Down);
    QTest::keyClicks(f.view->form()->titleField(), QStringLiteral("Standup"));

    // The half-filled form comes back with its calendar.
    f.view = std::make_unique<NyroCalendarView>(f.store.get());
    QCOMPARE(f.view->form()->calendar(), QStringLiteral("work"));
    QTest::keyClick(f.view->form()->titleField(), Qt::Key_Return);
    // Exactly one save, and it went to the calendar picked in the view that is gone.
    QCOMPARE(f.env.eventStore->savedTo, QStringList{"work"});

    // A fresh form starts from the default again; a hidden calendar is not offered.
    f.store->setCalendarHidden(QStringLiteral("personal"), true);
    // With Personal hidden, Work is the first calendar left that takes events, and so becomes the
    // default.
    f.view->beginEvent();
    QCOMPARE(offered(), QStringList{"Work"});
    QCOMPARE(f.view->form()->calendar(), QStringLiteral("work"));
}

// The window goes to 15 April while the selection is still 25 March. Once the view is shown again
// the selection must be the window's first day, or no button would be marked as selected.
void TestCalendarView::selectionOutsideTheWindowFollowsIt()
{
    CalendarViewFixture f;
    f.store->setCalendarVisibleStart(at(21, 0)); // moved elsewhere, not by this view
    f.view->hide();
    f.view->show();
    QCOMPARE(f.view->selectedDay(), today.addDays(21));
    QVERIFY(f.view->dayButtons().first()->state().selected);
}

// One row for each state that keeps the calendar closed, with the key of the button expected for
// it.
void TestCalendarView::accessView_data()
{
    QTest::addColumn<Access>("access");
    QTest::addColumn<QString>("button");
    QTest::newRow("not asked") << Access::NotDetermined << "Connect Calendar";
    QTest::newRow("denied") << Access::Denied << "Open System Settings";
}

// The same button does two things. When access was not asked for yet, it asks and the week
// appears; after a refusal it opens one address through the workspace, which here only records it.
void TestCalendarView::accessView()
{
    QFETCH(Access, access);
    QFETCH(QString, button);
    CalendarViewFixture f(QTime(10, 0), access);
    QVERIFY(f.view->showsAccessView());
    QCOMPARE(f.view->accessButtonKey(), button);

    QTest::mouseClick(f.view->accessButton(), Qt::LeftButton);
    if (access == Access::Denied) {
        QCOMPARE(f.workspace->openedUrls.size(), 1);
    } else {
        // The answer to the request may arrive through the event loop, so the check is repeated
        // for a while instead of made once.
        QTRY_VERIFY(!f.view->showsAccessView());
        QCOMPARE(f.view->selectedDay(), today);
    }
}

// The languages differ in the order of the parts: month first in English, day first in French,
// year first and without spaces in Chinese.
void TestCalendarView::datesInTheChosenLanguage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("abbreviated");
    QTest::addColumn<QString>("monthAndYear");
    QTest::newRow("en") << "en_US" << "Mar 25, 2026" << "Mar 2026";
    QTest::newRow("fr") << "fr_FR" << "25 mars 2026" << "mars 2026";
    QTest::newRow("zh-Hans") << "zh_Hans" << "2026年3月25日" << "2026年3月";
}

// The locale is handed over explicitly, so the result does not depend on the language of the
// machine or the application.
void TestCalendarView::datesInTheChosenLanguage()
{
    QFETCH(QString, locale);
    QFETCH(QString, abbreviated);
    QFETCH(QString, monthAndYear);
    QCOMPARE(NyroCalendarDates::abbreviatedDate(today, QLocale(locale)), abbreviated);
    QCOMPARE(NyroCalendarDates::monthAndYear(today, QLocale(locale)), monthAndYear);
}

// Two "Personal" calendars: each says where it lives, and they are drawn in two colours.
void TestCalendarView::sameNamedCalendarsStandApart()
{
    // Four of the five share a name when case is ignored, and two of those also share a colour
    // written in different case. The two folders name no colour at all, and Work shares its colour
    // with the first calendar but not its name.
    const QList<NyroEventStore::Calendar> calendars{
        {QStringLiteral("local"), QStringLiteral("Personal"), QStringLiteral("#3366CC"), true, QStringLiteral("On This Computer")},
        {QStringLiteral("work"), QStringLiteral("Work"), QStringLiteral("#3366CC"), true, QStringLiteral("Company")},
        {QStringLiteral("google"), QStringLiteral("personal"), QStringLiteral("#3366cc"), true, QStringLiteral("me@example.org")},
        {QStringLiteral("folder"), QStringLiteral("Personal"), QString(), true, QStringLiteral("~/.calendars/personal")},
        {QStringLiteral("folder2"), QStringLiteral("Personal"), QString(), true, QStringLiteral("~/.calendars/other")},
    };
    // A shared name gets the place added and keeps its own spelling, so "personal" stays in lower
    // case.
    const auto names = NyroCalendarLabels::shownNames(calendars);
    QCOMPARE(names.value("local"), QStringLiteral("Personal \u00B7 On This Computer"));
    QCOMPARE(names.value("google"), QStringLiteral("personal \u00B7 me@example.org"));
    QCOMPARE(names.value("work"), QStringLiteral("Work")); // a name of its own needs nothing more
    const auto colours = NyroCalendarLabels::shownColours(calendars);
    // The first calendar of a shared name keeps the colour it asked for; it is the later ones that
    // have to give way.
    QCOMPARE(colours.value("local"), QStringLiteral("#3366CC"));
    QCOMPARE(colours.value("work"), QStringLiteral("#3366CC")); // another name may share a colour
    // A set drops repeats, so two of these calendars given the same colour would leave fewer than
    // four entries.
    QSet<QString> personal;
    for (const char *id : {"local", "google", "folder", "folder2"})
        personal.insert(colours.value(QString::fromLatin1(id)));
    QCOMPARE(personal.size(), 4);
}

// Two languages with digits of their own and one with the common ones as a counter-check.
void TestCalendarView::timesInTheLanguagesDigits_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("digits"); // the digits 1 and 0 of "10:30" as the language writes them
    QTest::newRow("Urdu") << "ur" << QString::fromUtf8("۱۰");
    QTest::newRow("Arabic") << "ar" << QString::fromUtf8("١٠");
    QTest::newRow("English") << "en_US" << "10";
}

void TestCalendarView::timesInTheLanguagesDigits()
{
    QFETCH(QString, locale);
    QFETCH(QString, digits);
    const QString shown = NyroCalendarDates::shortTime(QDateTime(today, QTime(10, 30)), QLocale(locale));
    QVERIFY2(shown.contains(digits), qPrintable(shown));
    // Finding the hour is not enough, as the minutes could still be in Latin digits. Outside
    // English not one character from 0 to 9 may be left in "10:30".
    for (const QChar c : shown)
        QVERIFY2(locale.startsWith(u"en") || !(c >= u'0' && c <= u'9'), qPrintable(shown));
}

// In Berlin 2:00 jumps to 3:00 on this date, so 2:30 does not exist. The first time that does is
// 3:00; moving on by the length of the gap would give 3:30 instead. A time after the gap, such as
// 7:30, stays as it is.
void TestCalendarView::skippedHourBecomesTheNextThatExists()
{
    QCOMPARE(NyroCalendarDates::wallClock(QDate(2026, 3, 29), 2, 30), QDateTime(QDate(2026, 3, 29), QTime(3, 0)));
    QCOMPARE(NyroCalendarDates::wallClock(QDate(2026, 3, 29), 7, 30).time(), QTime(7, 30));
}

// The rows give the first day, and the test adds six for the last: 28 November runs to 4 December,
// 28 December to 3 January. The year is written once when both months share it and twice when they
// do not.
void TestCalendarView::weekAcrossMonthsNamesBoth_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QString>("label");
    QTest::newRow("one month") << "en_US" << QDate(2026, 12, 1) << "Dec 2026";
    QTest::newRow("two months") << "en_US" << QDate(2026, 11, 28) << "Nov \u2013 Dec 2026";
    QTest::newRow("two years") << "en_US" << QDate(2026, 12, 28) << "Dec 2026 \u2013 Jan 2027";
    QTest::newRow("fr, two years") << "fr_FR" << QDate(2026, 12, 28) << "déc. 2026 \u2013 janv. 2027";
    // The year stands before the month in Chinese, so a shared year goes with the first month,
    // where English puts it after the second.
    QTest::newRow("zh, two months") << "zh_Hans" << QDate(2026, 11, 28) << "2026年11月 \u2013 12月";
    QTest::newRow("zh, two years") << "zh_Hans" << QDate(2026, 12, 28) << "2026年12月 \u2013 2027年1月";
}

void TestCalendarView::weekAcrossMonthsNamesBoth()
{
    QFETCH(QString, locale);
    QFETCH(QDate, first);
    QFETCH(QString, label);
    QCOMPARE(NyroCalendarDates::monthsOfWeek(first, first.addDays(6), QLocale(locale)), label);
}

// The events are added out of order, at 22:00, 9:00 and 17:00, and the rows must come sorted by
// start.
void TestCalendarView::rowsShowStartAndEnd()
{
    CalendarViewFixture f;
    f.add(QStringLiteral("Night train"), at(0, 22), at(1, 2));
    f.add(QStringLiteral("Standup"), at(0, 9), at(0, 9, 30));
    f.add(QStringLiteral("Deadline"), at(0, 17), at(0, 17));
    const QLocale locale = NyroLanguage::currentLocale();
    // Expected times are written in the application's current language, the one the view uses, so
    // the test does not depend on a 12-hour or 24-hour clock.
    const auto time = [&](int hour, int minute = 0) { return locale.toString(QTime(hour, minute), QLocale::ShortFormat); };
    const QString dash = QStringLiteral(" \u2013 ");
    // A moment without length shows its start alone; a night's event ends the next morning.
    QCOMPARE(f.view->agendaTimes(),
             QStringList({time(9) + dash + time(9, 30), time(17), time(22) + dash + time(2)}));
}

// Follows a colour the whole way from a file in a calendar folder, through the store's events, to
// the bar painted beside a row.
void TestCalendarView::eventsWearTheirCalendarsColour()
{
    // Real calendar folders: one names its colour the way CalDAV sync tools write it, one names none.
    QTemporaryDir dir;
    const QDir root(dir.filePath(QStringLiteral("calendars")));
    // Makes the calendar's folder along with the file, so that writing "work/color" is enough to
    // create the calendar "work".
    const auto write = [&](const QString &relative, const QByteArray &data) {
        QDir().mkpath(QFileInfo(root.filePath(relative)).path());
        QFile file(root.filePath(relative));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(data);
    };
    // A one-hour event whose id is also its title. The start carries no zone, so it is local time,
    // and the length is given as a duration instead of an end.
    const auto event = [](const QByteArray &uid, const QByteArray &start) {
        return "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//test//EN\nBEGIN:VEVENT\nUID:" + uid + "\nSUMMARY:" + uid
             + "\nDTSTART:" + start + "\nDURATION:PT1H\nEND:VEVENT\nEND:VCALENDAR\n";
    };
    // Eight digits, the last two for opacity, and a line break at the end. The store is expected
    // to give #3A87AD: opacity and line break dropped, letters in capitals.
    write(QStringLiteral("work/color"), "#3a87adff\n");
    write(QStringLiteral("work/review.ics"), event("Review", "20260325T090000"));
    write(QStringLiteral("home/dinner.ics"), event("Dinner", "20260325T190000"));

    NyroTestPlatform env;
    env.clock->set(at(0, 8));
    NyroPlatform platform = env.platform();
    // Takes the place of the platform's fake calendar, so the files written above are what the
    // store reads.
    platform.eventStore = std::make_shared<NyroVdirEventStore>(root.path());
    NyroStore store(platform);
    // Reads the folders before the view is built, so the week is there when the view first shows.
    store.refreshCalendar();
    NyroCalendarView view(&store);
    view.resize(640, 300);
    view.show();

    QCOMPARE(view.agendaNames(), QStringList({"Review", "Dinner"}));
    QCOMPARE(store.calendarEvents().first().colour, QStringLiteral("#3A87AD"));
    QList<QColor> bars;
    // Collects the colours as drawn. The checks below ask only whether a colour is present, as the
    // order in which child widgets are found is not what is tested.
    for (const NyroEventRow *row : view.agendaScroll()->widget()->findChildren<NyroEventRow *>())
        bars << row->findChild<NyroEventBar *>()->colour();
    QCOMPARE(bars.size(), 2);
    QVERIFY(bars.contains(QColor(0x3a, 0x87, 0xad)));
    // The home folder names no colour, so its bar falls back to the palette's gold.
    QVERIFY(bars.contains(NyroPalette::gold()));
}

// Supplies main with an application object, which the widgets need. The class with Q_OBJECT is
// declared in this source file and not in a header, so the generated moc code has to be included
// after it.
QTEST_MAIN(TestCalendarView)
#include "tst_calendarview.moc"
