/*
 * Moves the store's clock by hand, calls tick() or a refresh and reads the result back, so
 * countdowns and rescans are checked without real waiting. The Downloads tests use a real folder
 * under a temporary home, which the environment must name before a store exists. A store starts
 * listing that folder while it is created, so files meant for the first listing are put there
 * before it, and settle() then runs the event loop until the answer is in.
 */
#include "core/NyroStore.h"
#include "core/NyroTextMetrics.h"
#include "NyroTestPlatform.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {
// An invalid time leaves the file with the present one. A QVERIFY that fails in here records the
// failure but returns only from this helper, so the calling test runs on.
void touch(const QString &path, const QDateTime &modified)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
    // Written out before the time is set: data still buffered would reach the disk at close and
    // move the modification time to now.
    file.flush();
    if (modified.isValid())
        QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

// The folder is listed off the main thread; its answer arrives through the event loop.
void settle(const NyroStore &store)
{
    // Keeps processing events while it waits, which a plain loop would not, and gives up with a
    // failure after the macro's time limit.
    QTRY_VERIFY(!store.isScanningDownloads());
}
} // namespace

class TestRoutine : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void focusCountdownEndsThePeriodOnce();
    void countdownCatchesUpAfterAStall();
    void rescansFollowTheirIntervals();
    void downloadsKeepTheNewestRegularFiles();
    void missingDownloadsFolderEmptiesTheList();
    void graphemeLimit_data();
    void graphemeLimit();

private:
    QTemporaryDir m_home;
    QString m_downloads;
};

void TestRoutine::initTestCase()
{
    qputenv("HOME", m_home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", m_home.filePath(".config").toUtf8());
    m_downloads = m_home.filePath("Downloads");
}

// Runs before each test function, so files left by one test, or a folder removed by another, do
// not reach the next.
void TestRoutine::init()
{
    QDir(m_downloads).removeRecursively();
    QDir().mkpath(m_downloads);
}

void TestRoutine::focusCountdownEndsThePeriodOnce()
{
    NyroTestPlatform env;
    NyroStore store(env.platform());
    store.setIsTimerRunning(true);
    // 0.2 s left shows as 1: part seconds are rounded up, so 0 appears only when the time is over.
    store.setTimerEnd(env.clock->now().addMSecs(200));
    store.tick();
    QCOMPARE(store.secondsRemaining(), 1);
    QVERIFY(store.isTimerRunning());

    env.clock->advance(0.25);
    store.tick();
    QCOMPARE(store.secondsRemaining(), 0);
    QVERIFY(!store.isTimerRunning());
    QVERIFY(!store.timerEnd());
    QVERIFY(store.timerFinished());
    QCOMPARE(env.sound->alerts, 1);

    env.clock->advance(1);
    store.tick();
    QCOMPARE(env.sound->alerts, 1);
}

void TestRoutine::countdownCatchesUpAfterAStall()
{
    NyroTestPlatform env;
    NyroStore store(env.platform());
    store.setIsTimerRunning(true);
    store.setTimerEnd(env.clock->now().addSecs(1500));
    env.clock->advance(600.4); // ticks were held back, as while a menu is open
    store.tick();
    // 1500 - 600.4 leaves 899.6 s, rounded up to 900. The value comes from the end time, so one
    // tick makes up for the missed ones.
    QCOMPARE(store.secondsRemaining(), 900);
    env.clock->advance(5000);
    store.tick();
    QCOMPARE(store.secondsRemaining(), 0); // never negative
}

void TestRoutine::rescansFollowTheirIntervals()
{
    NyroTestPlatform env;
    NyroStore store(env.platform());
    const QDateTime start = env.clock->now();
    QCOMPARE(store.lastDownloadScan(), start); // both ran while the store was created
    QCOMPARE(store.lastCalendarScan(), start);

    env.clock->advance(7.0);
    store.tick();
    QCOMPARE(store.lastDownloadScan(), start); // 7 s is not more than 7 s
    env.clock->advance(0.75);
    store.tick();
    QCOMPARE(store.lastDownloadScan(), env.clock->now());

    // Exactly 60 s after the start, set absolutely because the steps above already add up to 7.75
    // s. As with the downloads, the interval itself is not yet enough; 60.75 s is.
    env.clock->set(start.addSecs(60));
    store.tick();
    QCOMPARE(store.lastCalendarScan(), start);
    env.clock->advance(0.75);
    env.eventStore->state = NyroEventStore::Access::Denied;
    store.tick();
    QCOMPARE(store.lastCalendarScan(), env.clock->now());
    QCOMPARE(store.calendarMessage(),
             QStringLiteral("Calendar access is turned off. Enable it in System Settings to see your events."));
}

void TestRoutine::downloadsKeepTheNewestRegularFiles()
{
    const QDateTime base(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);
    for (int i = 0; i < 20; ++i)
        touch(QDir(m_downloads).filePath(QStringLiteral("file%1.txt").arg(i)), base.addSecs(i * 60));
    touch(QDir(m_downloads).filePath("movie.MP4.PART"), base.addDays(1));
    // Newer than the movie, so it would come before it if hidden files were let in.
    touch(QDir(m_downloads).filePath(".hidden"), base.addDays(2));
    QDir().mkpath(QDir(m_downloads).filePath("folder"));
    QFile::link(QDir(m_downloads).filePath("file0.txt"), QDir(m_downloads).filePath("link.txt"));

    NyroTestPlatform env;
    NyroStore store(env.platform());
    QVERIFY(store.downloads().isEmpty()); // the listing is not waited for
    settle(store);
    const QList<NyroDownload> downloads = store.downloads();
    // 21 files qualify and 16 are kept: the movie and file19 down to file5; file4 to file0 fall
    // off the end.
    QCOMPARE(downloads.size(), 16);
    QCOMPARE(downloads.first().name, QStringLiteral("movie.MP4.PART"));
    QVERIFY(downloads.first().isPartial);
    QCOMPARE(downloads.at(1).name, QStringLiteral("file19.txt"));
    QVERIFY(!downloads.at(1).isPartial);
    QCOMPARE(downloads.last().name, QStringLiteral("file5.txt"));
    for (const NyroDownload &d : downloads)
        QVERIFY(!d.name.startsWith('.') && d.name != "folder" && d.name != "link.txt");
    QCOMPARE(store.notchActivities(), QList<NotchActivity>{NotchActivity::downloads(1)});

    // A file that lands is there at the next refresh, also when it lands while a listing runs:
    // the refresh asked for meanwhile lists the folder again.
    store.refreshDownloads();
    touch(QDir(m_downloads).filePath("new.pdf"), base.addDays(3));
    store.refreshDownloads();
    settle(store);
    QCOMPARE(store.downloads().first().name, QStringLiteral("new.pdf"));
}

// The folder gone: its files are gone with it, and a download shown in progress no longer is.
void TestRoutine::missingDownloadsFolderEmptiesTheList()
{
    touch(QDir(m_downloads).filePath("a.txt"), {});
    NyroTestPlatform env;
    NyroStore store(env.platform());
    settle(store);
    QCOMPARE(store.downloads().size(), 1);
    QDir(m_downloads).removeRecursively();
    // Moves the clock away from the scan made at creation, so the last check can tell the two
    // apart.
    env.clock->advance(8);
    store.refreshDownloads();
    settle(store);
    QVERIFY(store.downloads().isEmpty());
    QVERIFY(store.downloadsFolderMissing());
    QCOMPARE(store.lastDownloadScan(), env.clock->now()); // a failed scan still counts
}

void TestRoutine::graphemeLimit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("tooLong");
    const QString accent = QStringLiteral("e\u0301");              // two code units, one character
    const QString family = QStringLiteral("👩\u200d👩\u200d👧"); // eight code units, one character
    // The limit lies between this row and the next: 19,999 characters pass and 20,000 are too
    // long.
    QTest::newRow("19,999 plain") << QString(19999, u'a') << false;
    QTest::newRow("20,000 plain") << QString(20000, u'a') << true;
    // 39,998 code units, so a count by QString::size() would wrongly reject it.
    QTest::newRow("19,999 combined") << accent.repeated(19999) << false;
    QTest::newRow("20,000 combined") << accent.repeated(20000) << true;
    QTest::newRow("19,999 emoji families") << family.repeated(19999) << false;
    QTest::newRow("CRLF counts once") << QStringLiteral("\r\n").repeated(19999) << false;
}

void TestRoutine::graphemeLimit()
{
    QFETCH(QString, text);
    QFETCH(bool, tooLong);
    QCOMPARE(NyroTextMetrics::exceedsCharacters(text, NyroStore::longestClipboardText), tooLong);
}

QTEST_GUILESS_MAIN(TestRoutine)
#include "tst_routine.moc"
