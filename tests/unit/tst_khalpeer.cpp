// khal, the other program people use on these folders, as a real peer: what it writes Nyro reads on
// the right days and hours, and what Nyro writes it lists with the same title, start and end.
#include "platform/linux/calendar/NyroVdirEventStore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>

// Must stay above weekStart: objects in one source file are initialised in the order written, and
// the week's midnights are meant in Berlin time.
static const bool berlin = [] {
    qputenv("TZ", "Europe/Berlin");
    tzset();
    return true;
}();

namespace {
// Monday 14 to Sunday 20 December 2026.
const QDateTime weekStart(QDate(2026, 12, 14), QTime(0, 0));
const QDateTime weekEnd = weekStart.addDays(7);

// khal over the store's root, with a throw-away configuration and cache.
struct KhalPeer {
    // The order of these members matters: root is made from dir and store from root, and on the
    // way out the store goes before the temporary folder is removed. The store is also built
    // before the constructor body creates the folders, so its root does not exist yet at that
    // moment.
    QTemporaryDir dir;
    QString root = dir.filePath(QStringLiteral("calendars"));
    NyroVdirEventStore store{root};

    KhalPeer()
    {
        // The folder name, the calendar's name in the configuration and the name given to
        // saveEvent() are all "personal", so both programs work on the same files.
        QDir().mkpath(QDir(root).filePath(QStringLiteral("personal")));
        QDir().mkpath(dir.filePath(QStringLiteral("config/khal")));
        QFile config(dir.filePath(QStringLiteral("config/khal/config")));
        if (config.open(QIODevice::WriteOnly)) {
            // Fixed formats make khal read the dates and times passed as arguments, and print
            // those in its lists, the same way on every machine.
            config.write("[calendars]\n[[personal]]\npath = " + QDir(root).filePath(QStringLiteral("personal")).toUtf8()
                         + "\n[locale]\ntimeformat = %H:%M\ndateformat = %Y-%m-%d\nlongdateformat = %Y-%m-%d\n"
                           "datetimeformat = %Y-%m-%d %H:%M\nlongdatetimeformat = %Y-%m-%d %H:%M\n"
                           "local_timezone = Europe/Berlin\ndefault_timezone = Europe/Berlin\n");
        }
    }

    // Runs one khal command to its end and returns what it printed. A failed start, a timeout
    // after 30 seconds or a non-zero exit code only logs a warning, so it is the caller's
    // comparison that has to fail.
    QString khal(const QStringList &arguments)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Pointing the configuration and data homes into the temporary folder keeps the user's own
        // khal setup out of the test.
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Berlin"));
        // A UTF-8 locale lets khal take and print the non-ASCII titles, which are decoded as UTF-8
        // below.
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral("khal"), arguments);
        if (!process.waitForFinished(30000) || process.exitCode() != 0)
            qWarning().noquote() << "khal failed:" << arguments << process.readAllStandardError();
        return QString::fromUtf8(process.readAllStandardOutput());
    }
};
} // namespace

class TestKhalPeer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void eventsMadeByKhal();
    void eventsSavedForKhal_data();
    void eventsSavedForKhal();
    void countedRulesAsKhalShowsThem_data();
    void countedRulesAsKhalShowsThem();
};

void TestKhalPeer::initTestCase()
{
    // A failure in initTestCase() stops the run, so a machine without khal reports one clear error
    // in place of a wrong list from every test.
    if (QStandardPaths::findExecutable(QStringLiteral("khal")).isEmpty())
        QFAIL("khal is not installed (scripts/setup.sh lists it)");
}

void TestKhalPeer::eventsMadeByKhal()
{
    KhalPeer peer;
    const QStringList add{QStringLiteral("new"), QStringLiteral("-a"), QStringLiteral("personal")};
    peer.khal(add + QStringList{"2026-12-16", "10:00", "11:30", "Timed"});
    peer.khal(add + QStringList{"2026-12-18", "Whole day"});
    peer.khal(add + QStringList{"-r", "weekly", "2026-10-05", "09:00", "10:00", "Weekly since October"});
    // In December both cities are on winter time, six hours apart: 09:00 in New York is 15:00 in
    // Berlin.
    peer.khal(add + QStringList{"2026-12-17", "09:00", "10:00", "America/New_York", "New York call"});
    peer.khal(add + QStringList{"2026-12-19", "22:00", "2026-12-20", "02:00", "Night"});

    QStringList shown;
    // The store was built before khal wrote any of these files, so events() has to pick up what
    // has been added to the folder since.
    for (const auto &o : peer.store.events(weekStart, weekEnd)) {
        const QString format = QStringLiteral("ddd HH:mm");
        shown << o.title + QLatin1Char(' ') + o.start.toLocalTime().toString(format) + QLatin1Char('-')
                     + o.end.toLocalTime().toString(format) + (o.allDay ? QStringLiteral(" all day") : QString());
    }
    shown.sort();
    // The weekly event keeps 09:00 after October's change back to winter time.
    QCOMPARE(shown, QStringList({"New York call Thu 15:00-Thu 16:00", "Night Sat 22:00-Sun 02:00",
                                 "Timed Wed 10:00-Wed 11:30", "Weekly since October Mon 09:00-Mon 10:00",
                                 "Whole day Fri 00:00-Sat 00:00 all day"}));
}

void TestKhalPeer::eventsSavedForKhal_data()
{
    QTest::addColumn<QString>("title");
    QTest::newRow("plain") << QStringLiteral("Dentist");
    QTest::newRow("punctuation") << QStringLiteral("Lunch, then; a\\b");
    QTest::newRow("non-ASCII") << QStringLiteral("اجتماع 会议 Café 🎉");
    QTest::newRow("line break") << QStringLiteral("first line\nsecond line");
}

void TestKhalPeer::eventsSavedForKhal()
{
    QFETCH(QString, title);
    KhalPeer peer;
    const QDateTime start(QDate(2026, 12, 17), QTime(7, 30));
    // saveEvent() returns an optional that is empty on success, so a failure shows its content
    // here.
    QCOMPARE(peer.store.saveEvent(QStringLiteral("personal"), title, start, start.addSecs(90 * 60)), std::nullopt);

    // The empty day format drops khal's heading for each day, which leaves one line per event in
    // the form given by the format option. Seven days from the 14th are the same week as weekStart
    // to weekEnd.
    const QString listed = peer.khal({QStringLiteral("list"), QStringLiteral("--day-format"), QString(),
                                      QStringLiteral("--format"), QStringLiteral("{title}|{start}|{end}"),
                                      QStringLiteral("2026-12-14"), QStringLiteral("7d")});
    // Each row has a KhalPeer with an empty calendar, so the whole output is this one event.
    // Trimming touches only the ends, so the break inside the last title has to survive.
    QCOMPARE(listed.trimmed(), title + QStringLiteral("|2026-12-17 07:30|2026-12-17 09:00"));
}

void TestKhalPeer::countedRulesAsKhalShowsThem_data()
{
    QTest::addColumn<QByteArray>("start"); // in Berlin
    QTest::addColumn<QByteArray>("rule");
    QTest::newRow("daily since 2015") << QByteArray("20150105T090000") << QByteArray("FREQ=DAILY;COUNT=5000");
    // Sixteen days from 1 December end on the 16th, so the week shows the 14th, 15th and 16th and
    // then stops.
    QTest::newRow("ending in the week") << QByteArray("20261201T180000") << QByteArray("FREQ=DAILY;COUNT=16");
    QTest::newRow("weekdays since 2020") << QByteArray("20200106T073000")
                                         << QByteArray("FREQ=WEEKLY;BYDAY=MO,WE,FR;COUNT=2000");
    // 24 is not a multiple of five, so the hours differ from day to day and a miscounted start
    // shows at once.
    QTest::newRow("every five hours since 2025") << QByteArray("20250101T010000")
                                                 << QByteArray("FREQ=HOURLY;INTERVAL=5;COUNT=5000");
}

// Rules that end after a number of instances show in a week years on at the hours khal lists.
void TestKhalPeer::countedRulesAsKhalShowsThem()
{
    QFETCH(QByteArray, start);
    QFETCH(QByteArray, rule);
    KhalPeer peer;
    QFile file(QDir(peer.root).filePath(QStringLiteral("personal/counted.ics")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//test//EN\nBEGIN:VEVENT\nUID:counted\nDTSTAMP:20150101T000000Z\n"
               "SUMMARY:Counted\nDTSTART;TZID=Europe/Berlin:" + start + "\nDURATION:PT30M\nRRULE:" + rule
               + "\nEND:VEVENT\nEND:VCALENDAR\n");
    // Closing flushes the text to disk, where the store and the khal process both read it.
    file.close();

    QStringList shown;
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm");
    for (const auto &o : peer.store.events(weekStart, weekEnd))
        shown << o.title + QLatin1Char('|') + o.start.toLocalTime().toString(format) + QLatin1Char('|')
                     + o.end.toLocalTime().toString(format);
    const QString listed = peer.khal({QStringLiteral("list"), QStringLiteral("--day-format"), QString(),
                                      QStringLiteral("--format"), QStringLiteral("{title}|{start}|{end}"),
                                      QStringLiteral("2026-12-14"), QStringLiteral("7d")});
    QStringList khals = listed.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Without this, an empty answer from khal would match an empty one from the store and prove
    // nothing.
    QVERIFY(!khals.isEmpty());
    // Neither list is sorted, so the store must return the occurrences in the order khal prints
    // them.
    QCOMPARE(shown, khals);
}

QTEST_GUILESS_MAIN(TestKhalPeer)
#include "tst_khalpeer.moc"
