#include "core/NyroStore.h"
#include "NyroTestPlatform.h"

#include <QSignalSpy>
#include <QTest>

// The focus session against a clock the test moves: start, pause, resume, reset, the length chips and
// the end of a session. No shortcuts tool is given, so Do Not Disturb requests complete with nothing.
class TestFocusTimer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void startsReadyWithTwentyFiveMinutes();
    void runningClockRoundsUp_data();
    void runningClockRoundsUp();
    void pauseAndResumeKeepTheRemainder_data();
    void pauseAndResumeKeepTheRemainder();
    void lengthChipsReloadOnlyWhileIdle();
    void finishedSessionThenStartResetOrChip();
    void lateTickFinishesOnceWithOneAlert();
    void pauseWithTheSwitchOffRunsNothingAndSaysSo();

private:
    QTemporaryDir m_home;
};

void TestFocusTimer::initTestCase()
{
    qputenv("HOME", m_home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", m_home.filePath(".config").toUtf8());
}

void TestFocusTimer::startsReadyWithTwentyFiveMinutes()
{
    NyroTestPlatform env;
    NyroStore store(env.platform());
    QCOMPARE(store.sessionLength(), 25);
    QCOMPARE(store.secondsRemaining(), 1500);
    QVERIFY(!store.isTimerRunning());
    QVERIFY(!store.timerEnd());
    QVERIFY(!store.timerFinished());
}

void TestFocusTimer::runningClockRoundsUp_data()
{
    QTest::addColumn<double>("elapsed");
    QTest::addColumn<int>("remaining");
    QTest::newRow("fresh start shows the full length") << 0.0 << 1500;
    QTest::newRow("under a second still the full length") << 0.99 << 1500;
    QTest::newRow("one whole second") << 1.0 << 1499;
    QTest::newRow("ten minutes in") << 600.0 << 900;
    QTest::newRow("0.2 s before the end") << 1499.8 << 1;
}

void TestFocusTimer::runningClockRoundsUp()
{
    QFETCH(double, elapsed);
    QFETCH(int, remaining);
    NyroTestPlatform env;
    NyroStore store(env.platform());
    store.startPauseTimer();
    QVERIFY(store.isTimerRunning());
    QCOMPARE(*store.timerEnd(), env.clock->now().addSecs(1500));
    env.clock->advance(elapsed);
    store.tick();
    QCOMPARE(store.secondsRemaining(), remaining);
    QVERIFY(store.isTimerRunning());
}

void TestFocusTimer::pauseAndResumeKeepTheRemainder_data()
{
    QTest::addColumn<double>("elapsed");
    QTest::addColumn<int>("remaining");
    QTest::newRow("10 minutes into 25") << 600.0 << 900;
    // Pausing 0.3 s before the end leaves one second, and resuming runs it.
    QTest::newRow("0.3 s before the end") << 1499.7 << 1;
    QTest::newRow("a fraction into the session") << 0.4 << 1500;
}

void TestFocusTimer::pauseAndResumeKeepTheRemainder()
{
    QFETCH(double, elapsed);
    QFETCH(int, remaining);
    NyroTestPlatform env;
    NyroStore store(env.platform());
    store.startPauseTimer();
    env.clock->advance(elapsed);
    store.startPauseTimer(); // no tick in between: pausing reads the clock itself
    QVERIFY(!store.isTimerRunning());
    QVERIFY(!store.timerEnd());
    QCOMPARE(store.secondsRemaining(), remaining);

    env.clock->advance(3600); // a long pause costs nothing
    store.startPauseTimer();
    QCOMPARE(*store.timerEnd(), env.clock->now().addSecs(remaining));
    env.clock->advance(remaining);
    store.tick();
    QVERIFY(store.timerFinished());
}

void TestFocusTimer::lengthChipsReloadOnlyWhileIdle()
{
    NyroTestPlatform env;
    NyroStore store(env.platform());
    store.setSessionLength(45);
    QCOMPARE(store.secondsRemaining(), 2700);

    store.startPauseTimer();
    env.clock->advance(60);
    store.setSessionLength(15); // while running only the length changes
    store.tick();
    QCOMPARE(store.secondsRemaining(), 2640);
    QCOMPARE(store.sessionLength(), 15);

    store.startPauseTimer(); // paused: a chip discards the remainder, the same length too
    store.setSessionLength(15);
    QCOMPARE(store.secondsRemaining(), 900);
    store.startPauseTimer();
    env.clock->advance(100);
    store.resetTimer(); // Reset reloads the length in force
    QCOMPARE(store.secondsRemaining(), 900);
    QVERIFY(!store.isTimerRunning());
}

void TestFocusTimer::finishedSessionThenStartResetOrChip()
{
    NyroTestPlatform env;
    NyroStore store(env.platform());
    auto finish = [&] {
        store.resetTimer();
        store.startPauseTimer();
        env.clock->advance(store.secondsRemaining());
        store.tick();
        QVERIFY(store.timerFinished());
        QCOMPARE(store.secondsRemaining(), 0);
        QVERIFY(!store.isTimerRunning());
    };

    finish();
    store.startPauseTimer(); // Spent: the caption clears, nothing runs
    QVERIFY(!store.timerFinished());
    QVERIFY(!store.isTimerRunning());
    QCOMPARE(store.secondsRemaining(), 0);

    finish();
    store.resetTimer();
    QVERIFY(!store.timerFinished());
    QCOMPARE(store.secondsRemaining(), 1500);

    finish();
    store.setSessionLength(60); // reloads but stays "complete" until Start, which then runs at once
    QVERIFY(store.timerFinished());
    QCOMPARE(store.secondsRemaining(), 3600);
    store.startPauseTimer();
    QVERIFY(!store.timerFinished());
    QVERIFY(store.isTimerRunning());
}

void TestFocusTimer::lateTickFinishesOnceWithOneAlert()
{
    // A machine asleep through the end: the first tick after waking ends it, however late.
    NyroTestPlatform env;
    NyroStore store(env.platform());
    store.startPauseTimer();
    env.clock->advance(5 * 3600);
    QSignalSpy finished(&store, &NyroStore::timerFinishedChanged);
    store.tick();
    store.tick();
    QCOMPARE(env.sound->alerts, 1);
    QCOMPARE(finished.count(), 1);
    QVERIFY(!store.timerEnd());
    QVERIFY(!store.expanded() && !store.preview()); // the panel is not brought forward
}

void TestFocusTimer::pauseWithTheSwitchOffRunsNothingAndSaysSo()
{
    NyroTestPlatform env;
    NyroStore store(env.platform());
    store.setUseSystemDoNotDisturb(false);
    const int before = store.systemFocusGeneration();
    store.startPauseTimer();
    QCOMPARE(store.systemFocusGeneration(), before); // no enable while the switch is off
    QCOMPARE(store.systemFocusMessage(), QStringLiteral("Check Apple Shortcuts setup to enable macOS Do Not Disturb."));
    store.startPauseTimer();
    QCOMPARE(store.systemFocusGeneration(), before + 1); // the release is always asked for
    QTRY_COMPARE(store.systemFocusMessage(), QStringLiteral("NYRO has finished its Focus request."));
    QVERIFY(!store.systemFocusIsConnected());
}

QTEST_GUILESS_MAIN(TestFocusTimer)
#include "tst_focustimer.moc"
