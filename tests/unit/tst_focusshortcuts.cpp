/*
 * Exercises the Focus shortcuts at three levels: single blocking list and run calls, enable() and
 * disable() with a completion, and a NyroStore whose timer triggers them. Small shell scripts
 * stand in for the person's shortcuts and log their name and input to a journal, from which the
 * tests read what ran and in which order. Whether NYRO itself switched Focus on is remembered
 * across tests in the process, so init() clears it with a successful Off before each one.
 * initTestCase() must set the environment first, since the tool and scripts inherit it.
 */
#include "core/NyroStore.h"
#include "focus/NyroFocusShortcuts.h"
#include "NyroTestPlatform.h"
#include "platform/linux/desktop/NyroCompanionShortcuts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

// The runner against the real nyro-shortcuts and small scripts in a throw-away scripts folder.
class TestFocusShortcuts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void listing_data();
    void listing();
    void listingFailures_data();
    void listingFailures();
    void listingThatHangsIsEnded();
    void running_data();
    void running();
    void runPastTheLimitLeavesNothingBehind();
    void scriptsInheritNoOtherDescriptors();
    void runStoppedBeforeItStarts_data();
    void runStoppedBeforeItStarts();
    void toolLooksNamesUpLiterally_data();
    void toolLooksNamesUpLiterally();
    void startThenPauseAtOnceRunsOnThenOff();
    void switchDuringASession();
    void checkAgainRetriesAFailedOn();
    void offRunsOnlyAfterOurOwnOn();
    void checkSetupOneAtATime();

private:
    QString folder() const { return m_home.filePath(QStringLiteral("config/nyro/shortcuts")); }
    void script(const QString &name, const QByteArray &body);
    QStringList journal() const;
    std::optional<QString> settle(std::function<void(NyroFocusShortcuts::Completion)> request);
    QStringList leftInputFiles() const;

    QTemporaryDir m_home;
    // Kept apart from the home so that leftInputFiles() can look for forgotten input files in a
    // folder of their own.
    QTemporaryDir m_temp;
    std::shared_ptr<NyroCompanionShortcuts> m_tool;
};

namespace {
const QString on = NyroFocusShortcuts::onShortcut;
const QString off = NyroFocusShortcuts::offShortcut;

// Alive and not a zombie.
bool isAlive(const QString &pidFile)
{
    // The file holds a pid written by one of the test scripts. If it is missing the answer is "not
    // alive", so a test that needs proof that the process ever ran must check for the file as
    // well.
    QFile file(pidFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(file.readAll().trimmed())));
    // No entry under /proc means that the process has ended and been reaped.
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The program name stands in brackets and may itself contain spaces or brackets, so the search
    // starts from the last one. In "123 (sleep) S 1" the last bracket is at 10 and the state
    // letter two further on, at 12. Z marks a process that has ended but is not yet reaped.
    return line.mid(line.lastIndexOf(')') + 2, 1) != "Z";
}
} // namespace

void TestFocusShortcuts::initTestCase()
{
    qputenv("HOME", m_home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("TMPDIR", m_temp.path().toUtf8()); // the runner's input files land here, where the test can see them
    // Exported so that every script started through the tool can find the journal. It lies outside
    // the scripts folder and so never shows up in a listing.
    qputenv("JOURNAL", m_home.filePath(QStringLiteral("journal")).toUtf8());
    m_tool = std::make_shared<NyroCompanionShortcuts>(QStringLiteral(NYRO_BINARY_DIR "/nyro-shortcuts"));
    // A failure here stops the whole class, which is clearer than each test failing because the
    // tool was not built.
    QVERIFY(QFileInfo(m_tool->program()).isExecutable());
}

void TestFocusShortcuts::init()
{
    // Undo whatever On a previous test left switched on, so each test starts as a fresh process would.
    QDir(folder()).removeRecursively();
    QVERIFY(QDir().mkpath(folder()));
    // The Off has to succeed: a failed one leaves activatedByNyro() set.
    script(off, "exit 0");
    settle([&](auto done) { NyroFocusShortcuts::disable(m_tool, done); });
    QVERIFY(!NyroFocusShortcuts::activatedByNyro());
    // Takes the helper Off away again, so that a test sees just the scripts it writes itself.
    QDir(folder()).removeRecursively();
    QVERIFY(QDir().mkpath(folder()));
    // Comes last because the Off above may have written a line of its own.
    QFile::remove(qEnvironmentVariable("JOURNAL"));
}

// Writes an executable script that logs itself before running the given body, so a script that
// fails or hangs still leaves its line.
void TestFocusShortcuts::script(const QString &name, const QByteArray &body)
{
    QFile file(folder() + QLatin1Char('/') + name); // not QDir: a leading ':' would name a resource
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The line is the script's name, a bar and the content of the file passed as first argument.
    // Without an argument cat fails quietly and nothing follows the bar, which is how the Off
    // lines look.
    file.write("#!/bin/sh\necho \"$(basename \"$0\")|$(cat \"$1\" 2>/dev/null)\" >>\"$JOURNAL\"\n" + body + "\n");
    file.close();
    // Owner write permission stays on, so that a test can replace a script under the same name, as
    // offRunsOnlyAfterOurOwnOn() does.
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// A missing journal means that no script has run, so it reads as an empty list and not as an
// error.
QStringList TestFocusShortcuts::journal() const
{
    QFile file(qEnvironmentVariable("JOURNAL"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList TestFocusShortcuts::leftInputFiles() const
{
    return QDir(m_temp.path()).entryList({QStringLiteral("nyro-focus-*")}, QDir::Files);
}

// Turns a request with a completion into a blocking call. The wait keeps the event loop turning,
// so an answer delivered through it can arrive.
std::optional<QString> TestFocusShortcuts::settle(std::function<void(NyroFocusShortcuts::Completion)> request)
{
    bool done = false;
    std::optional<QString> error;
    request([&](std::optional<QString> e) {
        error = e;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 60000))
        qWarning("no answer within a minute");
    return error;
}

void TestFocusShortcuts::listing_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("hasOn");
    QTest::addColumn<bool>("hasOff");
    QTest::newRow("both") << QStringList{on, off} << true << true;
    QTest::newRow("only off missing") << QStringList{on} << true << false;
    QTest::newRow("none") << QStringList{} << false << false;
    // The name is a marker and not a file: listing() removes the whole folder when it meets it.
    QTest::newRow("no scripts folder yet") << QStringList{QStringLiteral("<no folder>")} << false << false;
    // A name followed by spaces still counts; the same name in lower case does not.
    QTest::newRow("trailing spaces") << QStringList{on + "  ", off} << true << true;
    QTest::newRow("lower case") << QStringList{on.toLower(), off} << false << true;
    // File names with quotes, non-ASCII characters or a line break must not keep the two real
    // names from being found.
    QTest::newRow("odd neighbours") << QStringList{on, off, "it's \"odd\"", "na\u00efve \u263e", "line\nbreak"} << true
                                    << true;
}

void TestFocusShortcuts::listing()
{
    QFETCH(QStringList, files);
    QFETCH(bool, hasOn);
    QFETCH(bool, hasOff);
    for (const QString &name : files) {
        if (name == QLatin1String("<no folder>"))
            QVERIFY(QDir(folder()).removeRecursively());
        else
            script(name, "exit 0");
    }
    const SetupStatus status = NyroFocusShortcuts::inspectSetup(*m_tool);
    // Missing scripts, or even a missing folder, are a normal state of the setup and not an error.
    QCOMPARE(status.error, std::nullopt);
    QCOMPARE(status.hasOn, hasOn);
    QCOMPARE(status.hasOff, hasOff);
    if (!hasOn && !hasOff)
        QCOMPARE(status.description(),
                 QStringLiteral("Missing: NYRO - Focus On, NYRO - Focus Off. Open Set up to create them."));
    if (hasOn && !hasOff)
        QCOMPARE(status.description(), QStringLiteral("Missing: NYRO - Focus Off. Open Set up to create them."));
}

void TestFocusShortcuts::listingFailures_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("error");
    const QString bin = QStringLiteral(NYRO_BINARY_DIR);
    QTest::newRow("tool missing") << bin + "/no-such-tool"
                                  << "Cannot open Apple Shortcuts: No such file or directory";
    // The placeholder is filled in by the test, where the scripts folder's path is at hand.
    QTest::newRow("scripts folder is a file") << QString() << "Could not list Apple Shortcuts: The scripts folder "
                                                              "%1 is not a folder.";
    QTest::newRow("exit without a word") << "exit 4" << "Could not list Apple Shortcuts. Open the Shortcuts app and "
                                                        "check again.";
    // Spaces and line breaks around the complaint must be trimmed before it goes into the message.
    QTest::newRow("exit with a complaint") << "echo '  locked \n' >&2; exit 1" << "Could not list Apple Shortcuts: locked";
}

void TestFocusShortcuts::listingFailures()
{
    QFETCH(QString, tool);
    QFETCH(QString, error);
    std::shared_ptr<NyroCompanionShortcuts> runner = m_tool;
    if (tool.isEmpty()) {
        // A plain file takes the place of the scripts folder, under exactly the same path.
        QDir(folder()).removeRecursively();
        QFile file(folder());
        QVERIFY(file.open(QIODevice::WriteOnly));
        error = error.arg(folder());
    } else if (!tool.startsWith(QLatin1Char('/'))) {
        // A stand-in for the tool itself.
        const QString path = m_home.filePath(QStringLiteral("fake-tool"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + tool.toUtf8() + "\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
        runner = std::make_shared<NyroCompanionShortcuts>(path);
    } else {
        runner = std::make_shared<NyroCompanionShortcuts>(tool);
    }
    const SetupStatus status = NyroFocusShortcuts::inspectSetup(*runner);
    QCOMPARE(status.error, error);
    QVERIFY(!status.hasOn && !status.hasOff);
    // The error takes the place of the "Missing" text, because after a failed listing nothing is
    // known about the scripts.
    QCOMPARE(status.description(), error);
    QDir(folder()).removeRecursively();
    // Needed after the row that put a file at this path: removeRecursively() does not delete it,
    // and init() could not create the folder there.
    QFile::remove(folder());
}

void TestFocusShortcuts::listingThatHangsIsEnded()
{
    const QString path = m_home.filePath(QStringLiteral("hanging-tool"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // exec replaces the shell with sleep under the same pid, so the recorded number is that of the
    // process that hangs.
    file.write("#!/bin/sh\necho $$ >\"$JOURNAL.pid\"\nexec sleep 600\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    NyroCompanionShortcuts tool(path);
    QElapsedTimer clock;
    clock.start();
    const SetupStatus status = NyroFocusShortcuts::inspectSetup(tool);
    QCOMPARE(status.error, QStringLiteral("Apple Shortcuts is not responding. Open Shortcuts once, then check again."));
    // Fifteen seconds for the listing, and three more for a slow machine.
    QVERIFY(clock.elapsed() < 15000 + 3000);
    // Checked without waiting, so the process must be gone by the time inspectSetup() returns.
    QVERIFY(!isAlive(qEnvironmentVariable("JOURNAL") + ".pid"));
}

void TestFocusShortcuts::running_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("executable");
    QTest::addColumn<QString>("error");
    QTest::newRow("success") << QByteArray("exit 0") << true << QString();
    QTest::newRow("complaint") << QByteArray("echo 'no bus\n' >&2; exit 3") << true
                               << "Couldn't run 'NYRO - Focus On': no bus";
    // A shell exits with 127 when it cannot find a command. With nothing on standard error to
    // quote, the message suggests creating the shortcut.
    QTest::newRow("127 in silence") << QByteArray("exit 127") << true
                                    << "The shortcut 'NYRO - Focus On' did not run. Create it in Apple Shortcuts.";
    // This complaint comes from the tool and not from the script, which never starts.
    QTest::newRow("not executable") << QByteArray("exit 0") << false
                                    << "Couldn't run 'NYRO - Focus On': The script \"NYRO - Focus On\" is not executable.";
    // The two bytes are not valid UTF-8, so there is nothing to quote and the general message is
    // used.
    QTest::newRow("undecodable complaint") << QByteArray("printf '\\377\\376' >&2; exit 1") << true
                                           << "The shortcut 'NYRO - Focus On' did not run. Create it in Apple Shortcuts.";
    // Megabytes on standard error neither hang the run nor flood the status line.
    QTest::newRow("megabytes of complaint") << QByteArray("head -c 4000000 /dev/zero | tr '\\0' x >&2; exit 1") << true
                                            << "Couldn't run 'NYRO - Focus On': " + QString(300, 'x') + QChar(0x2026);
}

void TestFocusShortcuts::running()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, executable);
    QFETCH(QString, error);
    script(on, body);
    // script() has just made the file executable, so the right is taken away afterwards.
    if (!executable)
        QFile::setPermissions(QDir(folder()).filePath(on), QFile::ReadOwner | QFile::WriteOwner);
    // 15:30 at an offset of 3600 seconds is 14:30 UTC, the time expected in the journal below.
    const QDateTime end(QDate(2025, 3, 1), QTime(15, 30), QTimeZone(3600));
    const auto result = NyroFocusShortcuts::runShortcut(*m_tool, on, NyroFocusShortcuts::endTimeText(end));
    // Success has no value and is turned into an empty string to match the empty error column.
    QCOMPARE(result.value_or(QString()), error);
    if (executable)
        QCOMPARE(journal(), QStringList{on + "|2025-03-01T14:30:00Z"}); // UTC, no line break after it
    // The file that carries the end time must be removed after failed runs as well as good ones.
    QCOMPARE(leftInputFiles(), QStringList());
}

// The script leaves a child running in the background, and a signal ignored before exec stays
// ignored after it. Asking politely, or killing the script alone, would therefore leave a sleep
// behind; the whole process group has to be killed.
void TestFocusShortcuts::runPastTheLimitLeavesNothingBehind()
{
    // The script and its child both ignore the polite request to stop.
    script(on, "trap '' TERM\n(trap '' TERM; exec sleep 600) &\necho $! >\"$JOURNAL.child\"\necho $$ >\"$JOURNAL.pid\"\n"
               "sleep 600");
    QElapsedTimer clock;
    clock.start();
    const auto error = NyroFocusShortcuts::runShortcut(*m_tool, on, QStringLiteral("2025-03-01T14:30:00Z"));
    QCOMPARE(error, QStringLiteral("Shortcuts did not finish. Check for a permission dialog in the Shortcuts app."));
    // Twenty seconds for the run, and three more for a slow machine.
    QVERIFY(clock.elapsed() < 20000 + 3000);
    const QString journalPath = qEnvironmentVariable("JOURNAL");
    // Shows that the child really started; without the file isAlive() would answer false in any
    // case.
    QVERIFY(QFile::exists(journalPath + ".child"));
    QVERIFY(!isAlive(journalPath + ".pid"));
    // Killed with its group; on a busy machine its end may take a moment to be scheduled.
    QTRY_VERIFY_WITH_TIMEOUT(!isAlive(journalPath + ".child"), 3000);
    QCOMPARE(leftInputFiles(), QStringList());
}

void TestFocusShortcuts::scriptsInheritNoOtherDescriptors()
{
    // As a lock file or socket of the program would be, if it were opened without close-on-exec.
    const int leaky = ::open(qPrintable(m_home.filePath(QStringLiteral("held"))), O_WRONLY | O_CREAT, 0600);
    // Numbers 0 to 2 are the standard streams, which a script has open anyway, so they could not
    // show a leak.
    QVERIFY(leaky > 2);
    // The script looks for the same number among its own descriptors. If it is there, the
    // complaint and exit code 1 turn into an error of the run.
    script(on, QByteArray("[ -e /proc/$$/fd/") + QByteArray::number(leaky) + " ] && echo leaked >&2 && exit 1; exit 0");
    const auto error = NyroFocusShortcuts::runShortcut(*m_tool, on, QStringLiteral("2025-03-01T14:30:00Z"));
    ::close(leaky);
    // The result is compared after the descriptor is closed, so a failed comparison cannot leave
    // it open for later tests.
    QCOMPARE(error, std::nullopt);
}

void TestFocusShortcuts::runStoppedBeforeItStarts_data()
{
    QTest::addColumn<bool>("tempWritable");
    QTest::addColumn<QString>("error");
    QTest::newRow("tool missing") << true << "Could not launch Apple Shortcuts: No such file or directory";
    // Just the start of the message; the system's reason follows it.
    QTest::newRow("end time cannot be written") << false << "Couldn't prepare the focus end time: ";
}

void TestFocusShortcuts::runStoppedBeforeItStarts()
{
    QFETCH(bool, tempWritable);
    QFETCH(QString, error);
    NyroCompanionShortcuts missing(QStringLiteral(NYRO_BINARY_DIR "/no-such-tool"));
    // Each row has one cause of failure: the missing tool gets a usable temp folder, and the
    // unusable folder gets the real tool.
    NyroCompanionShortcuts &tool = tempWritable ? missing : *m_tool;
    // A folder nobody can create files in, root included.
    if (!tempWritable)
        qputenv("TMPDIR", "/proc");
    const auto result = NyroFocusShortcuts::runShortcut(tool, on, QStringLiteral("2025-03-01T14:30:00Z"));
    // Restored before the checks, because a failed check leaves the function and later tests need
    // the folder.
    qputenv("TMPDIR", m_temp.path().toUtf8());
    QVERIFY(result);
    QVERIFY2(result->startsWith(error), qPrintable(*result));
    // When the end time cannot be written, a reason must follow the prefix. The missing-tool row
    // already gives its full text.
    QVERIFY(result->size() > error.size() || tempWritable);
    QVERIFY(journal().isEmpty());
    QCOMPARE(leftInputFiles(), QStringList());
}

void TestFocusShortcuts::toolLooksNamesUpLiterally_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("runs");
    // If the name ever passed through a shell, the command inside it would create a file called
    // pwned.
    QTest::newRow("quotes and spaces") << "it's \"odd\" $(touch pwned)" << true;
    QTest::newRow("non-ASCII") << "na\u00efve \u263e" << true;
    // Qt treats paths that begin with a colon as built-in resources, so such a name needs care to
    // reach the disk.
    QTest::newRow("leading colon") << ":colon" << true;
    // The test puts a working script at that place, so the refusal is due to the name and not to a
    // missing file.
    QTest::newRow("parent folder") << "../escape" << false;
    // Would exit with 0 if it were run, which the exit code check would notice.
    QTest::newRow("a path") << "/bin/true" << false;
    QTest::newRow("link pointing out") << "outside" << false;
    QTest::newRow("vanished") << "gone" << false;
}

void TestFocusShortcuts::toolLooksNamesUpLiterally()
{
    QFETCH(QString, name);
    QFETCH(bool, runs);
    script(QStringLiteral("it's \"odd\" $(touch pwned)"), "exit 0");
    script(QStringLiteral("na\u00efve \u263e"), "exit 0");
    script(QStringLiteral(":colon"), "exit 0");
    QFile escape(m_home.filePath(QStringLiteral("config/nyro/escape")));
    QVERIFY(escape.open(QIODevice::WriteOnly));
    escape.write("#!/bin/sh\necho escaped >>\"$JOURNAL\"\n");
    escape.close();
    escape.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    // The link itself lies in the scripts folder but leads to the script outside, so checking the
    // name alone would let it through.
    QVERIFY(QFile::link(escape.fileName(), QDir(folder()).filePath(QStringLiteral("outside"))));

    // Calls the tool directly and not through runShortcut(), so its own exit code and complaint
    // can be checked. No input file is passed.
    const auto result = m_tool->run({QStringLiteral("run"), name}, NyroFocusShortcuts::runLimit);
    // A refusal is also an orderly exit of the tool; it shows in the exit code.
    QCOMPARE(result.outcome, NyroShortcutsTool::Result::Outcome::exited);
    QCOMPARE(result.exitCode == 0, runs);
    // The outside script writes to the journal too, so an empty journal proves that it did not
    // run.
    QCOMPARE(journal().size(), runs ? 1 : 0);
    if (!runs)
        QVERIFY(result.error.startsWith("There is no script named"));
    // Looks in the scripts folder and the one above it, two places where a stray touch could have
    // left its file.
    QVERIFY(!QFile::exists(QDir(folder()).filePath(QStringLiteral("pwned"))));
    QVERIFY(!QFile::exists(m_home.filePath(QStringLiteral("config/nyro/pwned"))));
    // Lies outside the scripts folder, so init() would not clear it away.
    QFile::remove(escape.fileName());
}

void TestFocusShortcuts::startThenPauseAtOnceRunsOnThenOff()
{
    // Keeps On busy for a moment, so that the pause comes while it is still running.
    script(on, "sleep 0.3");
    script(off, "exit 0");
    NyroTestPlatform env;
    NyroPlatform platform = env.platform();
    platform.shortcuts = m_tool;
    NyroStore store(platform);
    store.startPauseTimer();
    QCOMPARE(store.systemFocusMessage(), QStringLiteral("Activating Do Not Disturb…"));
    // The second call pauses the timer. Its Off has to wait for the On in progress; if it overtook
    // it, Focus would stay on after the pause.
    store.startPauseTimer();
    QTRY_COMPARE_WITH_TIMEOUT(journal().size(), 2, 10000);
    // The enable's late answer is dropped; the disable has the last word.
    QTRY_COMPARE(store.systemFocusMessage(), QStringLiteral("NYRO has finished its Focus request."));
    // The end comes from the test clock, which has not moved since the start: the full 1500
    // seconds of a fresh timer.
    QCOMPARE(journal().constFirst(), on + "|" + NyroFocusShortcuts::endTimeText(env.clock->now().addSecs(1500)));
    // Off is given no end time, so nothing follows the bar.
    QCOMPARE(journal().constLast(), off + "|");
    QVERIFY(!store.systemFocusIsConnected());
    QVERIFY(!NyroFocusShortcuts::activatedByNyro());
}

void TestFocusShortcuts::switchDuringASession()
{
    script(on, "exit 0");
    script(off, "exit 0");
    NyroTestPlatform env;
    NyroPlatform platform = env.platform();
    platform.shortcuts = m_tool;
    NyroStore store(platform);
    // Turned off before the start, so that starting the timer asks for no On.
    store.setUseSystemDoNotDisturb(false);
    store.startPauseTimer();
    // Part of the session is over before the switch, so the session's own end differs from a full
    // length counted from now.
    env.clock->advance(300);
    store.tick();

    store.setUseSystemDoNotDisturb(true); // on mid-session: On until the session's own end
    QTRY_VERIFY(store.systemFocusIsConnected());
    QCOMPARE(store.systemFocusMessage(),
             QStringLiteral("Shortcut completed. Check the macOS Focus indicator to confirm Do Not Disturb."));
    // A single line shows that nothing ran when the timer started, and its time is the end the
    // store already had.
    QCOMPARE(journal(), QStringList{on + "|" + NyroFocusShortcuts::endTimeText(*store.timerEnd())});

    store.setUseSystemDoNotDisturb(false); // off mid-session: Off, the timer runs on
    QTRY_COMPARE(journal().size(), 2);
    QTRY_COMPARE(store.systemFocusMessage(), QStringLiteral("NYRO has finished its Focus request."));
    QVERIFY(store.isTimerRunning());
}

void TestFocusShortcuts::checkAgainRetriesAFailedOn()
{
    script(off, "exit 0");
    NyroTestPlatform env;
    NyroPlatform platform = env.platform();
    platform.shortcuts = m_tool;
    NyroStore store(platform);
    store.startPauseTimer();
    // With On missing the request fails, and the message names the script that is needed.
    QTRY_COMPARE(store.systemFocusMessage(), QStringLiteral("Missing: NYRO - Focus On. Open Set up to create them."));
    QVERIFY(!store.systemFocusIsConnected());
    QVERIFY(store.isTimerRunning()); // a failed request never touches the timer

    script(on, "exit 0");
    store.refreshSystemFocusSetup();
    // The flag is set before refreshSystemFocusSetup() returns, while the answer is still to come.
    QVERIFY(store.systemFocusCheckingSetup());
    // The check does more than look: with a session running and On now present, it also makes up
    // for the On that failed.
    QTRY_VERIFY(store.systemFocusIsConnected());
    QVERIFY(store.systemFocusSetupChecked());
    QVERIFY(store.systemFocusOnAvailable() && store.systemFocusOffAvailable());
    // The first attempt ran no script, so the one line belongs to the retry.
    QCOMPARE(journal().size(), 1);

    store.resetTimer(); // and the Off follows the On that succeeded
    QTRY_COMPARE(journal().size(), 2);
    QCOMPARE(journal().constLast(), off + "|");
}

void TestFocusShortcuts::offRunsOnlyAfterOurOwnOn()
{
    script(off, "exit 0");
    // With no On of our own, disable() reports success without running anything, so Focus that the
    // person switched on is left alone.
    QCOMPARE(settle([&](auto done) { NyroFocusShortcuts::disable(m_tool, done); }), std::nullopt);
    QVERIFY(journal().isEmpty()); // nothing of ours to switch off

    script(on, "exit 0");
    script(off, "echo busy >&2; exit 1");
    // The end time does not matter here, since this On script ignores it and exits at once.
    QCOMPARE(settle([&](auto done) { NyroFocusShortcuts::enable(m_tool, QDateTime::currentDateTimeUtc(), done); }),
             std::nullopt);
    QCOMPARE(settle([&](auto done) { NyroFocusShortcuts::disable(m_tool, done); }),
             QStringLiteral("Couldn't run 'NYRO - Focus Off': busy"));
    QVERIFY(NyroFocusShortcuts::activatedByNyro()); // a failed Off is tried again next time
    // Replaces the failing Off, so that the next disable() can succeed and clear the remembered
    // On.
    script(off, "exit 0");
    QCOMPARE(settle([&](auto done) { NyroFocusShortcuts::disable(m_tool, done); }), std::nullopt);
    QVERIFY(!NyroFocusShortcuts::activatedByNyro());
    // One On, the failed Off and the Off that worked. The first disable() added nothing.
    QCOMPARE(journal().size(), 3);
}

void TestFocusShortcuts::checkSetupOneAtATime()
{
    script(on, "exit 0");
    NyroTestPlatform env;
    NyroPlatform platform = env.platform();
    platform.shortcuts = m_tool;
    NyroStore store(platform);
    // Must exist before the first request, because the flag already changes during that call.
    QSignalSpy checking(&store, &NyroStore::systemFocusCheckingSetupChanged);
    store.refreshSystemFocusSetup();
    // Arrives while the first check is running and must join it or be dropped; a second check
    // would make the flag change more often.
    store.refreshSystemFocusSetup();
    QTRY_VERIFY(store.systemFocusSetupChecked());
    QCOMPARE(checking.count(), 2); // set once, cleared once
    QVERIFY(store.systemFocusOnAvailable());
    QVERIFY(!store.systemFocusOffAvailable());
    // A missing Off is reported in the message and the availability flags, while the error stays
    // empty for a listing that worked.
    QCOMPARE(store.systemFocusSetupError(), std::nullopt);
    QCOMPARE(store.systemFocusMessage(), QStringLiteral("Missing: NYRO - Focus Off. Open Set up to create them."));
}

QTEST_GUILESS_MAIN(TestFocusShortcuts)
#include "tst_focusshortcuts.moc"
