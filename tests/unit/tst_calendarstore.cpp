#include "core/NyroStore.h"
#include "NyroTestPlatform.h"
#include "RecordingWorkspace.h"

#include <QSignalSpy>
#include <QTest>

#include <ctime>

// Berlin's local time: 29 March 2026 has 23 hours.
static const bool berlin = [] {
    // This runs during static initialisation, before main(), so the local QDateTime values built
    // in the tests use this zone whatever the machine is set to. tzset() makes the C library read
    // TZ again in case a zone was already loaded.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    return true;
}();

namespace {
using Access = NyroEventStore::Access;
using Occurrence = NyroEventStore::Occurrence;

// A QDateTime built without a zone is local time, so these values follow the TZ set above. The
// year is fixed at 2026 to keep the clock change of 29 March within reach of the tests.
QDateTime local(int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute));
}

// The store is declared last and therefore destroyed first, while the doubles it works with still
// exist. Tests also reset it early to play a store that has gone away.
struct CalendarFixture {
    NyroTestPlatform env;
    std::shared_ptr<RecordingWorkspace> workspace = std::make_shared<RecordingWorkspace>();
    std::unique_ptr<NyroStore> store;

    explicit CalendarFixture(Access access = Access::FullAccess)
    {
        // Clock and access state are set before the store is made, because tests look at its
        // permission, message and scan time straight after construction. The visible week then
        // begins on Wednesday 25 March and ends with 31 March.
        env.clock->set(local(3, 25, 10));
        env.eventStore->state = access;
        NyroPlatform platform = env.platform();
        platform.workspace = workspace;
        store = std::make_unique<NyroStore>(platform);
    }

    // Keeps the store's own order, so comparing this list checks sorting and filtering together.
    QStringList names() const
    {
        QStringList result;
        for (const NyroEvent &e : store->calendarEvents())
            result << e.name;
        return result;
    }
};
} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills the
// table for the slot of the same name, which then runs once per row with a fresh fixture.
class TestCalendarStore : public QObject {
    Q_OBJECT
private slots:
    void eventIds_data();
    void eventIds();
    void loadsTheWeekInStartOrder();
    void accessStates_data();
    void accessStates();
    void revokedAccessEmptiesTheWeek();
    void sevenWholeDaysAcrossDaylightSaving();
    void createRefusals_data();
    void createRefusals();
    void createDurations_data();
    void createDurations();
    void eventInAnotherWeekShowsWhenItIsVisible();
    void requestAnswersLater();
    void requestFailureKeepsTheWeek();
    void permissionsOpenTheCalendarFolder();
    void hiddenCalendarsStayHidden();
    void calendarsThatChangeByThemselvesAreReadAgain();
};

// An id is the identifier, a dash and the start in seconds since 1970. At least one decimal is
// written (1765843200000 ms gives "1765843200.0"), and a fraction keeps just the digits it needs
// (250 ms gives ".25"). A start before 1970 brings its own minus sign, so -1500 ms gives two
// dashes in a row.
void TestCalendarStore::eventIds_data()
{
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<qint64>("msecs");
    QTest::addColumn<QString>("id");
    QTest::newRow("whole seconds") << "ABC" << qint64(1765843200000) << "ABC-1765843200.0";
    QTest::newRow("fraction") << "ABC" << qint64(1765843200250) << "ABC-1765843200.25";
    QTest::newRow("before 1970") << "x" << qint64(-1500) << "x--1.5";
}

void TestCalendarStore::eventIds()
{
    QFETCH(QString, identifier);
    QFETCH(qint64, msecs);
    QFETCH(QString, id);
    // The time is built in UTC from milliseconds, so the expected id does not depend on the Berlin
    // setting.
    QCOMPARE(NyroStore::calendarEventId(identifier, QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC)), id);
}

void TestCalendarStore::loadsTheWeekInStartOrder()
{
    CalendarFixture f;
    // Two instances of one recurring event, an untitled one, and a tie kept in the store's order.
    f.env.eventStore->stored = {
        {"weekly", "Piano", local(3, 27, 15), local(3, 27, 16), false, ""},
        {"weekly", "Piano", local(3, 25, 15), local(3, 25, 16), false, ""},
        {"", "", local(3, 26, 9), local(3, 26, 10), false, "Room 4"},
        {"b", "Tie first", local(3, 25, 15), local(3, 25, 17), false, ""},
        {"late", "Next week", local(4, 2, 9), local(4, 2, 10), false, ""},
    };
    f.store->refreshCalendar();

    // Both events at 15:00 on 25 March keep their stored order, Piano before "Tie first", so the
    // sort has to be stable. The empty title is replaced by "Untitled event", and 2 April lies
    // beyond the seven days from 25 March.
    QCOMPARE(f.names(), QStringList({"Piano", "Tie first", "Untitled event", "Piano"}));
    const QList<NyroEvent> &events = f.store->calendarEvents();
    // Both Piano entries share the identifier "weekly"; only the start time in the id tells the
    // two instances apart.
    QVERIFY(events.at(0).id != events.at(3).id);
    QVERIFY(events.at(0).id.startsWith(QStringLiteral("weekly-")));
    // 1774512000 is 26 March 2026, 09:00 in Berlin (08:00 UTC), the start of the untitled event.
    // An id longer than that suffix shows that the empty identifier was replaced by something; its
    // text is not fixed, so only the length can be compared.
    QVERIFY(events.at(2).id.size() > QStringLiteral("-1774512000.0").size()); // a fresh identifier before the start
    QCOMPARE(events.at(2).location, QStringLiteral("Room 4"));
    QCOMPARE(f.store->calendarMessage(), QString());
}

void TestCalendarStore::accessStates_data()
{
    QTest::addColumn<Access>("access");
    QTest::addColumn<bool>("permission");
    QTest::addColumn<QString>("message");
    QTest::newRow("not asked") << Access::NotDetermined << false
                               << "Connect your Mac calendar to view and create events.";
    QTest::newRow("denied") << Access::Denied << false
                            << "Calendar access is turned off. Enable it in System Settings to see your events.";
    QTest::newRow("full") << Access::FullAccess << true << "";
}

void TestCalendarStore::accessStates()
{
    QFETCH(Access, access);
    QFETCH(bool, permission);
    QFETCH(QString, message);
    // No refresh follows: permission and message have to be right as soon as the store exists.
    CalendarFixture f(access);
    QCOMPARE(f.store->calendarPermission(), permission);
    QCOMPARE(f.store->calendarMessage(), message);
}

void TestCalendarStore::revokedAccessEmptiesTheWeek()
{
    CalendarFixture f;
    f.env.eventStore->stored = {{"a", "Standup", local(3, 25, 9), local(3, 25, 10), false, ""}};
    f.store->refreshCalendar();
    QCOMPARE(f.store->calendarEvents().size(), 1);

    // Access is withdrawn behind the store's back. The clock is moved on and tick() called, with
    // no explicit refresh, so the periodic check itself has to notice, drop the events already
    // loaded and explain why.
    f.env.eventStore->state = Access::Denied;
    f.env.clock->advance(61);
    f.store->tick();
    QVERIFY(f.store->calendarEvents().isEmpty());
    QVERIFY(!f.store->calendarPermission());
    QVERIFY(f.store->calendarMessage().startsWith(QStringLiteral("Calendar access is turned off.")));
}

// The week from 26 March to 1 April contains the 23-hour day, so it lasts 167 hours, not 168.
// Adding 7 × 24 hours to its start would end it at 01:00 on 2 April and let "Too late" in; the end
// has to be counted in calendar days.
void TestCalendarStore::sevenWholeDaysAcrossDaylightSaving()
{
    CalendarFixture f;
    f.env.eventStore->stored = {
        {"first", "First hour", local(3, 26, 0, 0), local(3, 26, 0, 30), false, ""},
        {"last", "Last hour", local(4, 1, 23, 30), local(4, 1, 23, 59), false, ""},
        {"after", "Too late", local(4, 2, 0, 0), local(4, 2, 0, 30), false, ""},
    };
    // The time of day is dropped: 17:45 becomes midnight, which is why an event at 00:00 on the
    // first day is still found. Moving the window also loads its events without a separate
    // refresh.
    f.store->setCalendarVisibleStart(local(3, 26, 17, 45));
    QCOMPARE(f.store->calendarVisibleStart(), local(3, 26, 0));
    QCOMPARE(f.names(), QStringList({"First hour", "Last hour"}));
}

void TestCalendarStore::createRefusals_data()
{
    QTest::addColumn<Access>("access");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<QString>("saveError");
    QTest::addColumn<QString>("message");
    // Each row breaks one condition and leaves the others in order, so the message shows which
    // check refused the event. The blank title consists of spaces, a line break and a tab, so it
    // has to be trimmed before it is tested.
    QTest::newRow("no access") << Access::NotDetermined << "Lunch" << true << ""
                               << "Allow calendar access before creating an event.";
    QTest::newRow("blank title") << Access::FullAccess << " \n\t " << true << "" << "Please enter an event title.";
    QTest::newRow("no writable calendar") << Access::FullAccess << "Lunch" << false << ""
                                          << "No writable calendar is available on this Mac.";
    QTest::newRow("save fails") << Access::FullAccess << "Lunch" << true << "No space left on device"
                                << "Couldn't save the event: No space left on device";
}

void TestCalendarStore::createRefusals()
{
    QFETCH(Access, access);
    QFETCH(QString, title);
    QFETCH(bool, writable);
    QFETCH(QString, saveError);
    QFETCH(QString, message);
    CalendarFixture f(access);
    f.env.eventStore->calendarList.first().writable = writable;
    if (!saveError.isEmpty())
        f.env.eventStore->saveError = saveError;
    f.env.eventStore->stored = {{"a", "Kept", local(3, 25, 9), local(3, 25, 10), false, ""}};
    f.store->refreshCalendar();
    // A copy, not a reference, so that it still holds the old list if the store changes its own
    // during the attempt.
    const QList<NyroEvent> before = f.store->calendarEvents();

    QVERIFY(!f.store->createCalendarEvent(title, local(3, 25, 12)));
    QCOMPARE(f.store->calendarMessage(), message);
    // The one event stored beforehand is still alone, so a refused or failed creation leaves
    // nothing behind in the event store.
    QCOMPARE(f.env.eventStore->stored.size(), 1);
    QCOMPARE(f.store->calendarEvents(), before);
}

void TestCalendarStore::createDurations_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("saved");
    // Durations below a quarter of an hour are raised to 15 minutes: 5 is saved as 15 × 60 = 900
    // seconds. Longer ones pass unchanged, so 90 stays 90.
    QTest::newRow("5 becomes 15") << 5 << 15;
    QTest::newRow("15") << 15 << 15;
    QTest::newRow("90") << 90 << 90;
}

void TestCalendarStore::createDurations()
{
    QFETCH(int, minutes);
    QFETCH(int, saved);
    CalendarFixture f;
    // An old message is planted first, so the empty message checked below proves that a successful
    // creation clears it.
    f.store->setCalendarMessage(QStringLiteral("old complaint"));
    QVERIFY(f.store->createCalendarEvent(QStringLiteral("  Dentist \n"), local(3, 25, 12), minutes));

    QCOMPARE(f.env.eventStore->savedTo, QStringList{"personal"});
    const Occurrence &o = f.env.eventStore->stored.constLast();
    QCOMPARE(o.title, QStringLiteral("Dentist"));
    QCOMPARE(o.start, local(3, 25, 12));
    QCOMPARE(o.start.secsTo(o.end), saved * 60);
    QCOMPARE(f.store->calendarMessage(), QString());
    QCOMPARE(f.names(), QStringList{"Dentist"}); // reloaded
}

void TestCalendarStore::eventInAnotherWeekShowsWhenItIsVisible()
{
    CalendarFixture f;
    // 20 April is outside the week on show, so creation succeeds while the visible list stays
    // empty. Once the window starts on 18 April it reaches to the 24th, and the event appears.
    QVERIFY(f.store->createCalendarEvent(QStringLiteral("Holiday"), local(4, 20, 9)));
    QVERIFY(f.store->calendarEvents().isEmpty());
    f.store->setCalendarVisibleStart(local(4, 18, 0));
    QCOMPARE(f.names(), QStringList{"Holiday"});
}

void TestCalendarStore::requestAnswersLater()
{
    CalendarFixture f(Access::NotDetermined);
    QSignalSpy permission(f.store.get(), &NyroStore::calendarPermissionChanged);
    f.store->requestCalendar();
    QCOMPARE(f.env.eventStore->requests, 0); // not on the caller's stack
    // QTRY_VERIFY runs the event loop until the condition holds, which is what lets the postponed
    // request go out and be answered.
    QTRY_VERIFY(f.store->calendarPermission());
    QCOMPARE(f.env.eventStore->requests, 1);
    QCOMPARE(f.store->calendarMessage(), QString());

    // A store that is gone before the answer hears nothing.
    CalendarFixture gone(Access::NotDetermined);
    gone.store->requestCalendar();
    // The store is destroyed before the event loop has run. The wait then gives a request left in
    // the queue time to fire, and the count of zero shows that it was dropped with the store.
    gone.store.reset();
    QTest::qWait(20);
    QCOMPARE(gone.env.eventStore->requests, 0);
}

void TestCalendarStore::requestFailureKeepsTheWeek()
{
    CalendarFixture f(Access::NotDetermined);
    f.env.eventStore->requestError = QStringLiteral("Couldn't create the calendar folder.");
    const QDateTime scanned = f.store->lastCalendarScan();
    // The clock moves on so that a reload would stamp a different scan time. Without this step the
    // comparison below would also pass after an unwanted reload.
    f.env.clock->advance(5);
    f.store->requestCalendar();
    QTRY_COMPARE(f.store->calendarMessage(), QStringLiteral("Couldn't create the calendar folder."));
    QCOMPARE(f.store->lastCalendarScan(), scanned); // no reload
}

void TestCalendarStore::permissionsOpenTheCalendarFolder()
{
    CalendarFixture f(Access::Denied);
    f.store->showCalendarPermissions();
    QCOMPARE(f.workspace->openedUrls, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/calendars"))});
}

void TestCalendarStore::hiddenCalendarsStayHidden()
{
    CalendarFixture f;
    f.env.eventStore->calendarList = {{QStringLiteral("personal"), QStringLiteral("Personal"), QString(), true},
                                      {QStringLiteral("team"), QStringLiteral("Team"), QStringLiteral("#62A0EA"), true}};
    f.env.eventStore->stored = {{QStringLiteral("a"), QStringLiteral("Dentist"), local(3, 25, 11), local(3, 25, 12),
                                 false, QString(), QStringLiteral("personal")},
                                {QStringLiteral("b"), QStringLiteral("Review"), local(3, 25, 14), local(3, 25, 15),
                                 false, QString(), QStringLiteral("team")}};
    f.store->refreshCalendar();
    // Both calendars are listed and both events shown before anything is hidden; "Review" takes
    // its colour from its calendar, not from the event itself.
    QCOMPARE(f.store->calendarList().size(), 2);
    QCOMPARE(f.names(), QStringList({"Dentist", "Review"}));
    QCOMPARE(f.store->calendarEvents().last().colour, QStringLiteral("#62A0EA"));

    // Calendars are hidden by identifier, not by display name. The list of upcoming events shrinks
    // along with the week, although both events still lie ahead of the 10:00 clock.
    f.store->setCalendarHidden(QStringLiteral("personal"), true);
    QCOMPARE(f.names(), QStringList{"Review"});
    QCOMPARE(f.store->upcomingEvents().size(), 1);
    // A new event goes where it will be seen.
    QVERIFY(f.store->createCalendarEvent(QStringLiteral("Lunch"), local(3, 25, 12), 60));
    QCOMPARE(f.env.eventStore->savedTo, QStringList{"team"});

    // The choice is kept: a store started again hides the same calendar.
    f.store.reset();
    // The second store is built from the same test platform, which is how the saved choice reaches
    // it.
    NyroStore again(f.env.platform());
    QCOMPARE(again.hiddenCalendars(), QStringList{"personal"});
    // Without this check the loop below would pass on an empty list and prove nothing.
    QVERIFY(!again.calendarEvents().isEmpty());
    for (const NyroEvent &event : again.calendarEvents())
        QCOMPARE(event.calendar, QStringLiteral("team"));
    again.setCalendarHidden(QStringLiteral("personal"), false);
    // Showing the calendar again brings back "Dentist" beside "Review" and the "Lunch" created
    // above.
    QCOMPARE(again.calendarEvents().size(), 3);

    // With every writable calendar hidden, nothing is written anywhere.
    again.setCalendarHidden(QStringLiteral("personal"), true);
    again.setCalendarHidden(QStringLiteral("team"), true);
    QVERIFY(!again.createCalendarEvent(QStringLiteral("Nowhere"), local(3, 25, 16), 60));
    QCOMPARE(again.calendarMessage(), QStringLiteral("No writable calendar is available on this Mac."));
}

void TestCalendarStore::calendarsThatChangeByThemselvesAreReadAgain()
{
    CalendarFixture f;
    // The store installs this callback when it is made; a real event store would use it to report
    // changes from outside.
    QVERIFY(f.env.eventStore->changed);
    f.env.eventStore->stored.append({QStringLiteral("a"), QStringLiteral("Arrived"), local(3, 25, 11),
                                     local(3, 25, 12), false, QString()});
    QSignalSpy loads(f.store.get(), &NyroStore::calendarEventsChanged);
    // Several announcements in a row are read once.
    f.env.eventStore->changed();
    f.env.eventStore->changed();
    f.env.eventStore->changed();
    QTRY_COMPARE(f.names(), QStringList{"Arrived"});
    // The extra wait gives a second, late read time to happen, so that the count of one means
    // something.
    QTest::qWait(50);
    QCOMPARE(loads.size(), 1);

    // A save finished later that failed says why.
    f.env.eventStore->failed(QStringLiteral("The calendar is not available."));
    QCOMPARE(f.store->calendarMessage(), QStringLiteral("Couldn't save the event: The calendar is not available."));
}

// The test class is defined in this source file, so its meta-object code has to be included here,
// after the class; without it the program would not link.
QTEST_MAIN(TestCalendarStore)
#include "tst_calendarstore.moc"
