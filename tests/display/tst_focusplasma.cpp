/*
 * Drives the installed plasma On and Off scripts through the nyro-shortcuts tool and watches their
 * effect from two sides: the inhibition count a helper server prints on its standard output, and
 * the pid file the holder keeps in the runtime folder. Setup points the process environment at a
 * temporary home and a private bus, starts the server and installs the scripts. The tests share
 * that one server and bus, so each has to leave no inhibition behind for the next.
 */
#include "focus/NyroFocusScripts.h"
#include "focus/NyroFocusShortcuts.h"
#include "platform/linux/desktop/NyroCompanionShortcuts.h"
#include "PrivateSessionBus.h"

#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

// KDE Plasma's pair, against a stand-in for Plasma's notification server on a bus of the test's own
// (Plasma itself needs a whole desktop session). The stand-in behaves as Plasma does: an inhibition
// holds while the program that asked for it stays on the bus. It counts the inhibitions it holds.
class TestFocusPlasma : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void notificationServerNamesTheDesktop();
    void holdsUntilTheEndTime();
    void offLetsGoAtOnce();
    void aHolderThatDiesLetsGo();
    // Stays last: Qt Test runs the slots in declaration order, and this one stops the server the
    // others need.
    void withoutAServerOnFails();

private:
    int inhibitions();
    std::optional<QString> run(const QString &shortcut, const QDateTime &end);
    QString pending() const { return m_home.filePath(QStringLiteral("run/nyro-focus-hold.pid")); }

    QTemporaryDir m_home;
    std::unique_ptr<PrivateSessionBus> m_bus;
    QProcess m_server;
    // Kept between calls because each line of the server's output can be read only once.
    int m_inhibitions = 0;
};

void TestFocusPlasma::initTestCase()
{
    qputenv("HOME", m_home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", m_home.filePath(QStringLiteral("run")).toUtf8());
    // With no desktop named here, the flavour has to come from the notification server.
    qunsetenv("XDG_CURRENT_DESKTOP");
    QDir().mkpath(m_home.filePath(QStringLiteral("run")));
    m_bus = std::make_unique<PrivateSessionBus>();
    QVERIFY(m_bus->isValid());
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus->address().toUtf8());

    m_server.setProcessEnvironment(m_bus->environment());
    m_server.start(QStringLiteral(NYRO_TEST_TOOLS_DIR "/nyro_notification_server"), {});
    QVERIFY(m_server.waitForStarted());
    // Polling runs the event loop until a whole line has arrived. Taking "ready" here leaves only
    // later reports for inhibitions().
    QTRY_VERIFY_WITH_TIMEOUT(m_server.canReadLine(), 10000);
    QCOMPARE(m_server.readLine().trimmed(), QByteArray("ready"));

    const QString folder = m_home.filePath(QStringLiteral("config/nyro/shortcuts"));
    QCOMPARE(NyroFocusScripts::install(folder, QStringLiteral("plasma")).installed.size(), 2);
}

void TestFocusPlasma::cleanupTestCase()
{
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        m_server.waitForFinished(3000);
    }
}

// Drains every complete line, so the newest report wins: "inhibitions 1" gives 1, the text after
// the 12-character prefix. Without new output the last known count is returned, which is why
// callers poll it.
int TestFocusPlasma::inhibitions()
{
    while (m_server.canReadLine()) {
        const QByteArray line = m_server.readLine().trimmed();
        if (line.startsWith("inhibitions "))
            m_inhibitions = line.mid(12).toInt();
    }
    return m_inhibitions;
}

// An empty optional means the shortcut succeeded; otherwise it carries the error text.
std::optional<QString> TestFocusPlasma::run(const QString &shortcut, const QDateTime &end)
{
    NyroCompanionShortcuts tool(QStringLiteral(NYRO_BINARY_DIR "/nyro-shortcuts"));
    return NyroFocusShortcuts::runShortcut(tool, shortcut, NyroFocusShortcuts::endTimeText(end));
}

void TestFocusPlasma::notificationServerNamesTheDesktop()
{
    QCOMPARE(NyroCompanionShortcuts().desktopFlavour(), QStringLiteral("plasma"));
}

void TestFocusPlasma::holdsUntilTheEndTime()
{
    QCOMPARE(run(NyroFocusShortcuts::onShortcut, QDateTime::currentDateTimeUtc().addSecs(3)), std::nullopt);
    QTRY_COMPARE(inhibitions(), 1); // held when the script returns
    QVERIFY(QFile::exists(pending()));
    // Only the end time, 3 s after the start, can bring this to 0, as no Off is run.
    QTRY_COMPARE_WITH_TIMEOUT(inhibitions(), 0, 10000);
    QTRY_VERIFY(!QFile::exists(pending()));
}

void TestFocusPlasma::offLetsGoAtOnce()
{
    // Ten minutes is far beyond the polling time, so a count of 0 below comes from Off and not
    // from the timer.
    QCOMPARE(run(NyroFocusShortcuts::onShortcut, QDateTime::currentDateTimeUtc().addSecs(600)), std::nullopt);
    QTRY_COMPARE(inhibitions(), 1);
    // A second On (a new session) replaces the first holder rather than adding to it.
    QCOMPARE(run(NyroFocusShortcuts::onShortcut, QDateTime::currentDateTimeUtc().addSecs(600)), std::nullopt);
    QTRY_COMPARE(inhibitions(), 1);
    QCOMPARE(run(NyroFocusShortcuts::offShortcut, QDateTime::currentDateTimeUtc()), std::nullopt);
    QTRY_COMPARE(inhibitions(), 0);
    QVERIFY(!QFile::exists(pending()));
}

// Plasma takes an inhibition back when its holder leaves the bus, however it leaves.
void TestFocusPlasma::aHolderThatDiesLetsGo()
{
    QCOMPARE(run(NyroFocusShortcuts::onShortcut, QDateTime::currentDateTimeUtc().addSecs(600)), std::nullopt);
    QTRY_COMPARE(inhibitions(), 1);
    QFile file(pending());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const pid_t holder = pid_t(file.readAll().trimmed().toLongLong());
    // Unreadable text parses as 0, and kill() with 0 would signal the test's own process group.
    QVERIFY(holder > 0);
    // SIGKILL cannot be caught, so the holder gets no chance to release anything itself.
    QCOMPARE(::kill(holder, SIGKILL), 0);
    QTRY_COMPARE(inhibitions(), 0);
    QCOMPARE(run(NyroFocusShortcuts::offShortcut, QDateTime::currentDateTimeUtc()), std::nullopt); // nothing left to end
}

void TestFocusPlasma::withoutAServerOnFails()
{
    m_server.terminate();
    QVERIFY(m_server.waitForFinished(3000));
    QTRY_VERIFY(!m_bus->connection().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications")));
    const auto error = run(NyroFocusShortcuts::onShortcut, QDateTime::currentDateTimeUtc().addSecs(600));
    QVERIFY(error.has_value());
    QVERIFY2(error->contains(QStringLiteral("notification server")), qPrintable(*error));
    QVERIFY(!QFile::exists(pending()));
}

QTEST_GUILESS_MAIN(TestFocusPlasma)
#include "tst_focusplasma.moc"
