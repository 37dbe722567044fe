// Evolution Data Server for real: D-Bus-activated from Debian's package on a bus of the test's own, with
// private folders and one calendar defined by a key file, a local calendar kept in a file of the test.
#include "core/NyroStore.h"
#include "platform/linux/calendar/NyroCombinedEventStore.h"
#include "platform/linux/calendar/NyroEdsEventStore.h"
#include "platform/linux/calendar/NyroVdirEventStore.h"
#include "NyroTestPlatform.h"
#include "PrivateSessionBus.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <ctime>

namespace {
using Access = NyroEventStore::Access;
using State = NyroEdsEventStore::State;

const QString sourceUid = QStringLiteral("nyro-test-team");
// Monday 14 December 2026, UTC, for seven days.
const QDateTime windowStart(QDate(2026, 12, 14), QTime(0, 0), Qt::UTC);
const QDateTime windowEnd = windowStart.addDays(7);
// EDS starts its services on demand; on a loaded machine that takes a while.
constexpr int edsWaitMs = 60000;

const QByteArray calendarText =
    "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//test//EN\n"
    // Daily from two days before the window, five times, one of them taken out: 14th and 16th remain.
    "BEGIN:VEVENT\nUID:standup\nDTSTAMP:20261201T000000Z\nSUMMARY:Standup\nDTSTART:20261212T090000Z\n"
    "DTEND:20261212T091500Z\nRRULE:FREQ=DAILY;COUNT=5\nEXDATE:20261215T090000Z\n"
    "BEGIN:VALARM\nACTION:AUDIO\nTRIGGER:-PT5M\nEND:VALARM\nEND:VEVENT\n"
    "BEGIN:VEVENT\nUID:review\nDTSTAMP:20261201T000000Z\nSUMMARY:Review\nLOCATION:Room 4\n"
    "DTSTART:20261217T140000Z\nDTEND:20261217T150000Z\n"
    "BEGIN:VALARM\nACTION:DISPLAY\nDESCRIPTION:Review\nTRIGGER:-PT10M\nEND:VALARM\nEND:VEVENT\n"
    "BEGIN:VEVENT\nUID:holiday\nDTSTAMP:20261201T000000Z\nSUMMARY:Holiday\nDTSTART;VALUE=DATE:20261218\n"
    "DTEND;VALUE=DATE:20261219\nEND:VEVENT\n"
    "BEGIN:VEVENT\nUID:later\nDTSTAMP:20261201T000000Z\nSUMMARY:Later\nDTSTART:20261230T090000Z\n"
    "DTEND:20261230T100000Z\nEND:VEVENT\n"
    // A zone of the calendar's own that no zone database knows: only EDS can say where it lies.
    "BEGIN:VTIMEZONE\nTZID:Nyro Test Zone\nBEGIN:STANDARD\nDTSTART:19700101T000000\nTZOFFSETFROM:+0530\n"
    "TZOFFSETTO:+0530\nEND:STANDARD\nEND:VTIMEZONE\n"
    "BEGIN:VEVENT\nUID:abroad\nDTSTAMP:20261201T000000Z\nSUMMARY:Abroad\n"
    "DTSTART;TZID=Nyro Test Zone:20261215T100000\nDTEND;TZID=Nyro Test Zone:20261215T110000\nEND:VEVENT\n"
    // Daily since 2015, 5,000 times, in that zone: every day of the window, found without walking there.
    "BEGIN:VEVENT\nUID:counted\nDTSTAMP:20150101T000000Z\nSUMMARY:Counted\n"
    "DTSTART;TZID=Nyro Test Zone:20150105T100000\nDURATION:PT15M\nRRULE:FREQ=DAILY;COUNT=5000\nEND:VEVENT\n"
    "END:VCALENDAR\n";

QStringList titles(const QList<NyroEventStore::Occurrence> &occurrences)
{
    QStringList result;
    for (const auto &o : occurrences)
        result << o.title;
    result.sort();
    return result;
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

QString tool() { return QStringLiteral(NYRO_TEST_TOOLS_DIR "/nyro_eds_client"); }
} // namespace

class TestEdsCalendars : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void eventsAndRecurrencesInTheWindow();
    void eventFromAnotherProgramAppearsLive();
    void eventSavedHereIsReadBackThroughEds();
    void eventGoesToThePickedCalendar();
    void calendarServiceRestarted();
    void calendarRemovedWhileRunning();
    void withoutEdsTheFolderCarriesOn();

private:
    QTemporaryDir m_home;
    std::unique_ptr<PrivateSessionBus> m_bus;
    QString m_calendarFile;
};

void TestEdsCalendars::initTestCase()
{
    QVERIFY(m_home.isValid());
    // Everything EDS reads and writes lies in the test's folders; settings stay in memory.
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(name, QDir(m_home.path()).filePath(QString::fromLatin1(name)).toUtf8());
    qputenv("GSETTINGS_BACKEND", "memory");
    m_calendarFile = m_home.filePath(QStringLiteral("team.ics"));
    QVERIFY(writeFile(m_calendarFile, calendarText));
    const QByteArray source = "[Data Source]\nDisplayName=Team\nEnabled=true\nParent=local-stub\n\n"
                              "[Calendar]\nBackendName=local\nColor=#62a0ea\nSelected=true\n\n"
                              "[Local Backend]\nCustomFile=file://"
                            + QFile::encodeName(m_calendarFile) + "\n";
    QVERIFY(writeFile(QDir(qEnvironmentVariable("XDG_CONFIG_HOME"))
                          .filePath(QStringLiteral("evolution/sources/") + sourceUid + QStringLiteral(".source")),
                      source));
    // The bus is started with these folders in its environment, so the services it starts use them;
    // it and this process's connection to it stay for the whole test.
    m_bus = std::make_unique<PrivateSessionBus>();
    QVERIFY(m_bus->isValid());
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus->address().toUtf8());
}

void TestEdsCalendars::eventsAndRecurrencesInTheWindow()
{
    NyroEdsEventStore eds;
    int changes = 0;
    eds.setChangeHandler([&] { ++changes; });
    QTRY_COMPARE_WITH_TIMEOUT(eds.state(), State::ready, edsWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(eds.owns(sourceUid), edsWaitMs);
    QCOMPARE(eds.access(), Access::FullAccess);
    std::optional<NyroEventStore::Calendar> team;
    for (const auto &calendar : eds.calendars()) {
        if (calendar.identifier == sourceUid)
            team = calendar;
    }
    QVERIFY(team);
    QCOMPARE(team->title, QStringLiteral("Team"));
    QCOMPARE(team->colour, QStringLiteral("#62A0EA"));
    QVERIFY(team->writable);

    // The first question starts the reading; the answer follows, announced.
    eds.events(windowStart, windowEnd);
    QTRY_COMPARE_WITH_TIMEOUT(titles(eds.events(windowStart, windowEnd)),
                              QStringList({"Abroad", "Counted", "Counted", "Counted", "Counted", "Counted", "Counted",
                                           "Counted", "Holiday", "Review", "Standup", "Standup"}),
                              edsWaitMs);
    QVERIFY(changes > 0);
    QList<QDateTime> standups;
    for (const auto &o : eds.events(windowStart, windowEnd)) {
        QCOMPARE(o.calendar, sourceUid);
        // Reminders come with each occurrence, placed from its own start.
        if (o.title == u"Standup") {
            standups << o.start;
            QCOMPARE(o.alarms, QList<QDateTime>{o.start.addSecs(-300)});
        }
        if (o.title == u"Review") {
            QCOMPARE(o.alarms.size(), 1);
            QCOMPARE(o.alarms.first().toUTC(), QDateTime(QDate(2026, 12, 17), QTime(13, 50), Qt::UTC));
            QCOMPARE(o.location, QStringLiteral("Room 4"));
            QCOMPARE(o.end.toUTC(), QDateTime(QDate(2026, 12, 17), QTime(15, 0), Qt::UTC));
        }
        if (o.title == u"Abroad")
            QCOMPARE(o.start.toUTC(), QDateTime(QDate(2026, 12, 15), QTime(4, 30), Qt::UTC));
        if (o.title == u"Counted")
            QCOMPARE(o.start.toUTC().time(), QTime(4, 30));
        if (o.title == u"Holiday") {
            QVERIFY(o.allDay);
            QVERIFY(o.alarms.isEmpty());
            QCOMPARE(o.start.date(), QDate(2026, 12, 18));
        }
    }
    std::sort(standups.begin(), standups.end());
    QCOMPARE(standups, QList<QDateTime>({QDateTime(QDate(2026, 12, 14), QTime(9, 0), Qt::UTC),
                                         QDateTime(QDate(2026, 12, 16), QTime(9, 0), Qt::UTC)}));
}

void TestEdsCalendars::eventFromAnotherProgramAppearsLive()
{
    NyroEdsEventStore eds;
    int changes = 0;
    eds.setChangeHandler([&] { ++changes; });
    eds.events(windowStart, windowEnd);
    QTRY_VERIFY_WITH_TIMEOUT(titles(eds.events(windowStart, windowEnd)).contains(QStringLiteral("Review")), edsWaitMs);
    const int before = changes;

    QProcess client;
    client.start(tool(), {QStringLiteral("add"), sourceUid,
                          QStringLiteral("BEGIN:VEVENT\nUID:lunch\nDTSTAMP:20261201T000000Z\nSUMMARY:Lunch\n"
                                         "DTSTART:20261215T120000Z\nDTEND:20261215T130000Z\nEND:VEVENT\n")});
    QVERIFY(client.waitForFinished(edsWaitMs));
    QVERIFY2(client.exitCode() == 0, client.readAllStandardError().constData());
    // Nobody asks again: the change comes to the store by itself.
    QTRY_VERIFY_WITH_TIMEOUT(changes > before, edsWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(titles(eds.events(windowStart, windowEnd)).contains(QStringLiteral("Lunch")), edsWaitMs);
}

void TestEdsCalendars::eventSavedHereIsReadBackThroughEds()
{
    NyroEdsEventStore eds;
    QTRY_VERIFY_WITH_TIMEOUT(eds.owns(sourceUid), edsWaitMs);
    QString failure;
    eds.setFailureHandler([&](const QString &text) { failure = text; });
    const QDateTime start(QDate(2026, 12, 19), QTime(10, 0), Qt::UTC);
    QCOMPARE(eds.saveEvent(sourceUid, QStringLiteral("Planning"), start, start.addSecs(1800)), std::nullopt);
    // Shown at once, before EDS has answered.
    QVERIFY(titles(eds.events(windowStart, windowEnd)).contains(QStringLiteral("Planning")));

    // Another reader of the same calendar finds it, and so does the calendar's file.
    NyroEdsEventStore other;
    QTRY_VERIFY_WITH_TIMEOUT(titles(other.events(windowStart, windowEnd)).contains(QStringLiteral("Planning")),
                             edsWaitMs);
    for (const auto &o : other.events(windowStart, windowEnd)) {
        if (o.title == u"Planning")
            QCOMPARE(o.start.toUTC(), start);
    }
    const auto fileHasIt = [this] {
        QFile file(m_calendarFile);
        return file.open(QIODevice::ReadOnly) && file.readAll().contains("SUMMARY:Planning");
    };
    QTRY_VERIFY_WITH_TIMEOUT(fileHasIt(), edsWaitMs);
    QVERIFY(failure.isEmpty());

    // A calendar that is not there is refused plainly, and nothing is shown for it.
    QVERIFY(eds.saveEvent(QStringLiteral("no-such-calendar"), QStringLiteral("Lost"), start, start.addSecs(60)));
    QVERIFY(!titles(eds.events(windowStart, windowEnd)).contains(QStringLiteral("Lost")));
}

void TestEdsCalendars::eventGoesToThePickedCalendar()
{
    // The folder's calendar comes first and is the default; the person picks the EDS one instead.
    QTemporaryDir folder;
    QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("home"))));
    auto eds = std::make_shared<NyroEdsEventStore>();
    QTRY_VERIFY_WITH_TIMEOUT(eds->owns(sourceUid), edsWaitMs);
    NyroTestPlatform test;
    test.clock->set(windowStart.addSecs(8 * 3600));
    NyroPlatform platform = test.platform();
    platform.eventStore = std::make_shared<NyroCombinedEventStore>(std::make_shared<NyroVdirEventStore>(folder.path()), eds);
    NyroStore store(platform);
    const auto offers = [&store](const QString &identifier) {
        const auto calendars = store.writableCalendars();
        return std::any_of(calendars.cbegin(), calendars.cend(), [&](const auto &c) { return c.identifier == identifier; });
    };
    QTRY_VERIFY_WITH_TIMEOUT(offers(sourceUid), edsWaitMs);
    QCOMPARE(store.writableCalendars().first().identifier, QStringLiteral("home"));
    QCOMPARE(store.defaultCalendarForNewEvents()->identifier, QStringLiteral("home"));

    const QDateTime start(QDate(2026, 12, 18), QTime(15, 0), Qt::UTC);
    QVERIFY(store.createCalendarEvent(QStringLiteral("Retro"), start, 30, sourceUid));
    NyroEdsEventStore reader;
    QTRY_VERIFY_WITH_TIMEOUT(titles(reader.events(windowStart, windowEnd)).contains(QStringLiteral("Retro")), edsWaitMs);
    for (const auto &o : reader.events(windowStart, windowEnd)) {
        if (o.title == u"Retro") {
            QCOMPARE(o.calendar, sourceUid);
            QCOMPARE(o.start.toUTC(), start);
            QCOMPARE(o.end.toUTC(), start.addSecs(1800));
        }
    }
    QVERIFY(QDir(folder.filePath(QStringLiteral("home"))).entryList(QDir::Files).isEmpty());

    // Without a choice, or with one the person has since hidden, the default takes it.
    store.setCalendarHidden(sourceUid, true);
    QVERIFY(store.createCalendarEvent(QStringLiteral("Walk"), start, 30, sourceUid));
    QCOMPARE(QDir(folder.filePath(QStringLiteral("home"))).entryList(QDir::Files).size(), 1);
    QVERIFY(!titles(reader.events(windowStart, windowEnd)).contains(QStringLiteral("Walk")));
}

void TestEdsCalendars::calendarServiceRestarted()
{
    NyroEdsEventStore eds;
    eds.events(windowStart, windowEnd);
    QTRY_VERIFY_WITH_TIMEOUT(titles(eds.events(windowStart, windowEnd)).contains(QStringLiteral("Review")), edsWaitMs);

    // EDS's calendar service ends, as it does when EDS is upgraded; the bus starts it again on demand.
    QDBusConnectionInterface *daemon = m_bus->connection().interface();
    const QStringList names = daemon->registeredServiceNames().value().filter(
        QRegularExpression(QStringLiteral("^org\\.gnome\\.evolution\\.dataserver\\.Calendar[0-9]+$")));
    QCOMPARE(names.size(), 1);
    const uint pid = daemon->servicePid(names.first()).value();
    QVERIFY(pid > 0);
    QVERIFY(::kill(pid_t(pid), SIGTERM) == 0);
    QTRY_VERIFY_WITH_TIMEOUT(!daemon->isServiceRegistered(names.first()).value(), edsWaitMs);

    // The store opens its calendars again and follows their changes as before.
    QProcess client;
    client.start(tool(), {QStringLiteral("add"), sourceUid,
                          QStringLiteral("BEGIN:VEVENT\nUID:coffee\nDTSTAMP:20261201T000000Z\nSUMMARY:Coffee\n"
                                         "DTSTART:20261216T150000Z\nDTEND:20261216T153000Z\nEND:VEVENT\n")});
    QVERIFY(client.waitForFinished(edsWaitMs));
    QVERIFY2(client.exitCode() == 0, client.readAllStandardError().constData());
    QTRY_VERIFY_WITH_TIMEOUT(titles(eds.events(windowStart, windowEnd)).contains(QStringLiteral("Coffee")), edsWaitMs);
    QVERIFY(eds.owns(sourceUid));
    QVERIFY(titles(eds.events(windowStart, windowEnd)).contains(QStringLiteral("Review")));
}

void TestEdsCalendars::calendarRemovedWhileRunning()
{
    NyroEdsEventStore eds;
    eds.events(windowStart, windowEnd);
    QTRY_VERIFY_WITH_TIMEOUT(titles(eds.events(windowStart, windowEnd)).contains(QStringLiteral("Review")), edsWaitMs);

    QProcess client;
    client.start(tool(), {QStringLiteral("remove"), sourceUid});
    QVERIFY(client.waitForFinished(edsWaitMs));
    QVERIFY2(client.exitCode() == 0, client.readAllStandardError().constData());
    QTRY_VERIFY_WITH_TIMEOUT(!eds.owns(sourceUid), edsWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!titles(eds.events(windowStart, windowEnd)).contains(QStringLiteral("Review")), edsWaitMs);
}

void TestEdsCalendars::withoutEdsTheFolderCarriesOn()
{
    // A bus on which nothing can be started, in a process of its own: a process has one session bus.
    if (qEnvironmentVariableIsSet("NYRO_EDS_ABSENT"))
        QSKIP("the child's own run");
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("bus.conf"));
    QVERIFY(writeFile(config, "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>"
                              "<policy context=\"default\"><allow user=\"*\"/><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                              "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>"));
    QProcess daemon;
    daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                                                 QStringLiteral("--print-address=1")});
    QVERIFY(daemon.waitForReadyRead(10000));
    const QString address = QString::fromUtf8(daemon.readLine()).trimmed();

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    environment.insert(QStringLiteral("NYRO_EDS_ABSENT"), dir.path());
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("absentProbe")});
    QVERIFY(child.waitForFinished(edsWaitMs));
    daemon.terminate();
    daemon.waitForFinished(5000);
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             qPrintable(QStringLiteral("exit %1: %2").arg(child.exitCode()).arg(QString::fromUtf8(child.readAll()))));
}

// The child's side: the folder's calendar is all there is, and no failure is said.
static int absentProbe()
{
    const QString root = qEnvironmentVariable("NYRO_EDS_ABSENT") + QStringLiteral("/calendars");
    writeFile(root + QStringLiteral("/home/one.ics"),
              "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//test//EN\nBEGIN:VEVENT\nUID:one\nSUMMARY:Folder event\n"
              "DTSTART:20261215T090000Z\nDURATION:PT1H\nEND:VEVENT\nEND:VCALENDAR\n");
    auto eds = std::make_shared<NyroEdsEventStore>();
    NyroCombinedEventStore store(std::make_shared<NyroVdirEventStore>(root), eds);
    if (store.access() != Access::FullAccess || titles(store.events(windowStart, windowEnd)) != QStringList{"Folder event"})
        return 3;
    // Depending on how the bus answers, the registry fails or finds no server behind it: no calendars.
    QDeadlineTimer deadline(30000);
    while (eds->state() == State::starting && !deadline.hasExpired())
        QTest::qWait(20);
    if (eds->state() == State::starting || !eds->calendars().isEmpty() || eds->access() == Access::FullAccess)
        return 4;
    if (titles(store.events(windowStart, windowEnd)) != QStringList{"Folder event"} || !store.calendars().size())
        return 5;
    return store.defaultCalendarForNewEvents() && store.defaultCalendarForNewEvents()->identifier == u"home" ? 0 : 6;
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "absentProbe") == 0)
        return absentProbe();
    TestEdsCalendars test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_edscalendars.moc"
