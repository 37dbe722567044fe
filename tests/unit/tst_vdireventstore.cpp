/*
 * Checks an event store that keeps calendars as folders and events as .ics files, by comparing
 * what the store reports with what lies on disk. The time zone is fixed before the dates shared by
 * the tests are built, as events without a zone are read in local time. Each test makes a Vdir, a
 * temporary folder with a store on it, fills it through calendar() and write(), and asks for the
 * events of one week. The later tests cover saves that are cut off, damaged files, and how much of
 * a large folder the store keeps parsed.
 */
#include "platform/linux/calendar/NyroVdirEventStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <ctime>
#include <sys/wait.h>
#include <unistd.h>

// Here for its side effect; the value itself is not used. Globals of one source file are
// initialised from top to bottom, so this has to stay above weekStart, which would otherwise be
// midnight in the machine's own zone.
static const bool berlin = [] {
    qputenv("TZ", "Europe/Berlin");
    tzset();
    return true;
}();

namespace {
using Access = NyroEventStore::Access;

// A Monday. Summer time begins in Berlin on Sunday the 29th, and addDays() keeps to local
// midnight, so this week lasts 167 hours and not 168.
const QDateTime weekStart(QDate(2026, 3, 23), QTime(0, 0));
const QDateTime weekEnd = weekStart.addDays(7);

// DTSTART has neither a Z nor a zone, so it means local time. onlyWhatRecentWeeksNeedStaysParsed()
// puts its repeat rules in front of the word DURATION, so that word must not turn up in a uid or
// title there.
QByteArray timedEvent(const QByteArray &uid, const QByteArray &title, const QByteArray &start = "20260324T090000")
{
    return "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//test//EN\nBEGIN:VEVENT\nUID:" + uid + "\nSUMMARY:" + title
         + "\nDTSTART:" + start + "\nDURATION:PT1H\nEND:VEVENT\nEND:VCALENDAR\n";
}

// A vdir in a temporary folder: `root` holds the calendars.
struct Vdir {
    // The order of these members matters: root is built from dir and store from root. On the way
    // out the store goes first and the folder last. The root itself is not created here, so a test
    // starts without one.
    QTemporaryDir dir;
    QString root = dir.filePath(QStringLiteral("calendars"));
    NyroVdirEventStore store{root};

    QString calendar(const QString &name, const QByteArray &displayName = {})
    {
        // mkpath() makes the root as well when it is missing, so the first calendar brings the
        // whole tree into being.
        const QString path = QDir(root).filePath(name);
        QDir().mkpath(path);
        if (!displayName.isEmpty())
            write(name + QStringLiteral("/displayname"), displayName);
        return path;
    }
    void write(const QString &relative, const QByteArray &data)
    {
        QFile file(QDir(root).filePath(relative));
        // In a helper QVERIFY returns from the helper alone: the test is marked as failed but runs
        // on. Opening fails when the calendar's folder has not been made before.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(data);
    }
    QStringList titles() const
    {
        QStringList result;
        for (const auto &o : store.events(weekStart, weekEnd))
            result << o.title;
        // Sorted so that comparisons do not hang on the order in which the store gives events. A
        // repeating event appears once for each occurrence.
        result.sort();
        return result;
    }
};
} // namespace

class TestVdirEventStore : public QObject {
    Q_OBJECT
private slots:
    void accessFollowsTheRoot();
    void requestMakesTheRootAndOneCalendar();
    void calendarsInNameOrder();
    void savedEventIsOneFileNamedAfterItsUid();
    void killedWhileSavingLeavesWholeEventsOnly();
    void onlyEventFilesAreRead();
    void brokenFilesLeaveTheOthers();
    void changesOnDiskShowAtTheNextLoad();
    void onlyWhatRecentWeeksNeedStaysParsed();
};

void TestVdirEventStore::accessFollowsTheRoot()
{
    Vdir v;
    // A missing root means that nobody has been asked yet, unlike the plain file put in its place
    // below, which means denied.
    QCOMPARE(v.store.access(), Access::NotDetermined);
    QVERIFY(v.store.events(weekStart, weekEnd).isEmpty());
    // Something there that cannot be read as a folder of calendars.
    QVERIFY(QFile(v.root).open(QIODevice::WriteOnly));
    QCOMPARE(v.store.access(), Access::Denied);
    QVERIFY(v.store.calendars().isEmpty());
    // The result is an optional error, so an empty one means that the request itself went through,
    // whatever the access is afterwards.
    QVERIFY(!v.store.requestAccess()); // answered, still denied
    QCOMPARE(v.store.access(), Access::Denied);
    QCOMPARE(v.store.accessSettingsUrl(), QUrl::fromLocalFile(v.root));
}

void TestVdirEventStore::requestMakesTheRootAndOneCalendar()
{
    Vdir v;
    QCOMPARE(v.store.requestAccess(), std::nullopt);
    QCOMPARE(v.store.access(), Access::FullAccess);
    QCOMPARE(QFile::permissions(v.root) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    // Asking again must change nothing: the list below still holds one calendar.
    QCOMPARE(v.store.requestAccess(), std::nullopt);
    const auto calendars = v.store.calendars();
    QCOMPARE(calendars.size(), 1);
    QCOMPARE(calendars.first().identifier, NyroVdirEventStore::firstCalendarFolder);
    QCOMPARE(calendars.first().title, NyroVdirEventStore::firstCalendarName);
    QVERIFY(calendars.first().writable);
}

void TestVdirEventStore::calendarsInNameOrder()
{
    Vdir v;
    v.calendar(QStringLiteral("work"), "Work\n");
    // The eight digits are cut to six and written in capitals: "#3a87adff" is shown as "#3A87AD".
    v.write(QStringLiteral("work/color"), "#3a87adff\n");
    v.calendar(QStringLiteral("family"));
    // Not a colour, so the calendar has none, and the expected entry "family " ends in the space.
    // Without a displayname file the folder's name serves as the title.
    v.write(QStringLiteral("family/color"), "blue-ish");
    v.calendar(QStringLiteral(".hidden"));
    QStringList shown;
    for (const auto &c : v.store.calendars())
        shown << c.title + QLatin1Char(' ') + c.colour;
    // "family" stands before "Work", though a plain comparison of the titles by character code
    // would put the capital first. The dot folder is left out.
    QCOMPARE(shown, QStringList({"family ", "Work #3A87AD"}));
    QCOMPARE(v.store.defaultCalendarForNewEvents()->identifier, QStringLiteral("family"));

    Vdir empty;
    QDir().mkpath(empty.root);
    QCOMPARE(empty.store.defaultCalendarForNewEvents(), std::nullopt);
}

void TestVdirEventStore::savedEventIsOneFileNamedAfterItsUid()
{
    Vdir v;
    const QString folder = v.calendar(QStringLiteral("personal"));
    // The morning on which the clocks go forward: a wrong offset would bring the event back an
    // hour off.
    const QDateTime start(QDate(2026, 3, 29), QTime(7, 30));
    QCOMPARE(v.store.saveEvent(QStringLiteral("personal"), QStringLiteral("Run"), start, start.addSecs(3600)), std::nullopt);

    const QStringList files = QDir(folder).entryList(QDir::Files);
    QCOMPARE(files.size(), 1); // no .tmp left behind
    const auto events = v.store.events(weekStart, weekEnd);
    QCOMPARE(events.size(), 1);
    QCOMPARE(files.first(), events.first().identifier + QStringLiteral(".ics"));
    QCOMPARE(events.first().start, start);

    // A calendar's name must stay a folder inside the root; these lead out of it or name the root
    // itself, and have to give an error.
    for (const QString &outside : {QStringLiteral("../elsewhere"), QStringLiteral(".."), QStringLiteral(".")})
        QVERIFY(v.store.saveEvent(outside, QStringLiteral("Run"), start, start).has_value());
    // A save into ".." would have left its file here, beside the root.
    QCOMPARE(QDir(v.dir.path()).entryList(QDir::Files), QStringList());
    // A calendar that does not exist is an error too; saving does not create it.
    QVERIFY(v.store.saveEvent(QStringLiteral("gone"), QStringLiteral("Run"), start, start).has_value());
}

// A process killed in the middle of a save leaves the events saved before it, each whole, and nothing
// else in the calendar: no half-written file, no temporary file that stays for good.
void TestVdirEventStore::killedWhileSavingLeavesWholeEventsOnly()
{
    Vdir v;
    const QString folder = v.calendar(QStringLiteral("personal"));
    const QDateTime start(QDate(2026, 3, 24), QTime(9, 0));
    const QString title = QString(2000, QLatin1Char('x')); // a long write, so kills land inside it
    // Each round kills a little later, from 2 ms in the first to 2000 + 1500 * 24 = 38000
    // microseconds in the last, so the kills land at different points of a save.
    for (int round = 0; round < 25; ++round) {
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        // The child loops until it is killed. It must not leave this block, or it would run the
        // rest of the test and delete the temporary folder the parent still uses.
        if (child == 0) {
            for (;;)
                v.store.saveEvent(QStringLiteral("personal"), title, start, start.addSecs(3600));
        }
        ::usleep(useconds_t(2000 + 1500 * round));
        ::kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is really gone, so that no earlier writer is at work in the next
        // round or during the count.
        QCOMPARE(::waitpid(child, &status, 0), child);
    }
    // Hidden files are listed too, so a temporary file with a leading dot would not go unnoticed.
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    QVERIFY(!files.isEmpty());
    for (const QString &name : files)
        QVERIFY2(name.endsWith(QLatin1String(".ics")), qPrintable(name));
    // Each file holds one event in this week, so equal counts mean that each file could be read in
    // full.
    QCOMPARE(v.store.events(weekStart, weekEnd).size(), files.size());
}

void TestVdirEventStore::onlyEventFilesAreRead()
{
    Vdir v;
    v.calendar(QStringLiteral("a"));
    // The content is valid in all three files, so the name alone decides: it has to end in .ics.
    v.write(QStringLiteral("a/one.ics"), timedEvent("one", "Event"));
    v.write(QStringLiteral("a/two.ics.tmp"), timedEvent("two", "Half written"));
    v.write(QStringLiteral("a/three"), timedEvent("three", "No extension"));
    // A calendar that is a link to a folder elsewhere is read like any other.
    QTemporaryDir elsewhere;
    // The root has to exist for the link to be made in it; calendar() above has seen to that.
    QFile::link(elsewhere.path(), QDir(v.root).filePath(QStringLiteral("linked")));
    QFile file(elsewhere.filePath(QStringLiteral("four.ics")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(timedEvent("four", "Linked"));
    file.close();
    QCOMPARE(v.titles(), QStringList({"Event", "Linked"}));
}

void TestVdirEventStore::brokenFilesLeaveTheOthers()
{
    Vdir v;
    v.calendar(QStringLiteral("a"));
    v.write(QStringLiteral("a/good.ics"), timedEvent("good", "Good"));
    v.write(QStringLiteral("a/empty.ics"), {});
    v.write(QStringLiteral("a/junk.ics"), "not a calendar at all\n\x01\x02");
    // The first 60 bytes end exactly after the BEGIN:VEVENT line (16 + 12 + 19 + 13), so the event
    // is opened but has neither content nor end.
    v.write(QStringLiteral("a/cut.ics"), timedEvent("cut", "Cut").left(60));
    // One byte over the limit, the smallest size that has to be refused.
    v.write(QStringLiteral("a/huge.ics"), QByteArray(NyroVdirEventStore::largestFile + 1, 'x'));
    QCOMPARE(v.titles(), QStringList{"Good"});
}

void TestVdirEventStore::changesOnDiskShowAtTheNextLoad()
{
    Vdir v;
    v.calendar(QStringLiteral("a"));
    v.write(QStringLiteral("a/e.ics"), timedEvent("e", "Before"));
    v.write(QStringLiteral("a/f.ics"), timedEvent("f", "Other"));
    // This first load fills the cache, so that the changes below meet files the store already
    // knows.
    QCOMPARE(v.titles(), QStringList({"Before", "Other"}));
    QCOMPARE(v.store.cachedFiles(), 2);

    // A sync tool replaces one file and deletes another.
    v.write(QStringLiteral("a/e.ics.tmp"), timedEvent("e", "After, moved", "20260325T090000"));
    // QFile::rename() does not replace an existing file, so the old one has to go first.
    QVERIFY(QFile::remove(QDir(v.root).filePath(QStringLiteral("a/e.ics"))));
    QVERIFY(QFile::rename(QDir(v.root).filePath(QStringLiteral("a/e.ics.tmp")), QDir(v.root).filePath(QStringLiteral("a/e.ics"))));
    QVERIFY(QFile::remove(QDir(v.root).filePath(QStringLiteral("a/f.ics"))));
    const auto events = v.store.events(weekStart, weekEnd);
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.first().title, QStringLiteral("After, moved"));
    QCOMPARE(events.first().start.date(), QDate(2026, 3, 25));
    // The deleted file has left the cache as well; a count of 2 would mean that entries of
    // vanished files pile up.
    QCOMPARE(v.store.cachedFiles(), 1);
}

// A large folder keeps of most files only their stamps and span: the files of the weeks asked for stay
// parsed, and the others are read again when a week needs them, or when they change.
void TestVdirEventStore::onlyWhatRecentWeeksNeedStaysParsed()
{
    Vdir v;
    v.calendar(QStringLiteral("a"));
    for (int i = 0; i < 40; ++i) // one a week, the first of them in the week under test
        v.write(QStringLiteral("a/e%1.ics").arg(i),
                timedEvent("e" + QByteArray::number(i), "Week " + QByteArray::number(i),
                           weekStart.addDays(7 * i + 1).toString(QStringLiteral("yyyyMMdd'T'090000")).toLatin1()));
    // Repeats daily since 2020 without an end, so it is needed in each week asked for. The event
    // below stops after its third day, 3 January 2020, and is needed in none.
    v.write(QStringLiteral("a/daily.ics"), timedEvent("daily", "Daily", "20200101T080000").replace("DURATION", "RRULE:FREQ=DAILY\nDURATION"));
    v.write(QStringLiteral("a/ended.ics"), timedEvent("ended", "Ended", "20200101T080000").replace("DURATION", "RRULE:FREQ=DAILY;COUNT=3\nDURATION"));

    const QStringList daily(7, QStringLiteral("Daily"));
    QCOMPARE(v.titles(), daily + QStringList{"Week 0"});
    QCOMPARE(v.store.cachedFiles(), 42);
    // Of the 42 files known, this week needs two: e0 and the daily one.
    QCOMPARE(v.store.parsedFiles(), 2);

    // Weeks further on: the files of the last few stay parsed, the daily event's throughout.
    for (int week = 1; week < 20; ++week) {
        const auto found = v.store.events(weekStart.addDays(7 * week), weekStart.addDays(7 * week + 7));
        QCOMPARE(found.size(), 1 + 7);
    }
    // The daily file and keptLoads + 1 weekly ones, as each load needs one weekly file of its own.
    QCOMPARE(v.store.parsedFiles(), 1 + int(NyroVdirEventStore::keptLoads) + 1);
    // Back to the first week, let go of meanwhile: read again, as it was, or as it is now.
    v.write(QStringLiteral("a/e0.ics"), timedEvent("e0", "Week 0, renamed", "20260324T100000"));
    QCOMPARE(v.titles(), daily + QStringList{"Week 0, renamed"});
    // Still 42: the rewritten file has replaced its old entry and not added one.
    QCOMPARE(v.store.cachedFiles(), 42);
}

QTEST_GUILESS_MAIN(TestVdirEventStore)
#include "tst_vdireventstore.moc"
