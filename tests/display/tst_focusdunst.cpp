#include "focus/NyroFocusScripts.h"
#include "focus/NyroFocusShortcuts.h"
#include "platform/linux/desktop/NyroCompanionShortcuts.h"
#include "PrivateSessionBus.h"

#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// A real dunst on a bus of the test's own: the sheet's desktop guess finds it by its notification
// server, and the dunst pair pauses it and lets it go again at the end time.
class TestFocusDunst : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void notificationServerNamesTheDesktop();
    void aSilentBusIsNotWaitedFor();
    void dunstPairPausesUntilTheEnd();

private:
    QString paused() const;

    QTemporaryDir m_home;
    std::unique_ptr<PrivateSessionBus> m_bus;
    QProcess m_dunst;
};

void TestFocusDunst::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("dunst")).isEmpty())
        QSKIP("dunst is not installed");
    qputenv("HOME", m_home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", m_home.filePath(QStringLiteral("run")).toUtf8());
    qunsetenv("XDG_CURRENT_DESKTOP");
    QDir().mkpath(m_home.filePath(QStringLiteral("run")));
    m_bus = std::make_unique<PrivateSessionBus>();
    QVERIFY(m_bus->isValid());
    // Everything from here on, this process and the scripts it starts, speaks to the private bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus->address().toUtf8());

    m_dunst.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    m_dunst.start(QStringLiteral("dunst"), {QStringLiteral("-config"), QStringLiteral("/dev/null")});
    QVERIFY(m_dunst.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(m_bus->connection().interface()->isServiceRegistered(
                                 QStringLiteral("org.freedesktop.Notifications")),
                             10000);
}

void TestFocusDunst::cleanupTestCase()
{
    if (m_dunst.state() != QProcess::NotRunning) {
        m_dunst.terminate();
        m_dunst.waitForFinished(3000);
    }
}

QString TestFocusDunst::paused() const
{
    QProcess dunstctl;
    dunstctl.start(QStringLiteral("dunstctl"), {QStringLiteral("is-paused")});
    dunstctl.waitForFinished();
    return QString::fromUtf8(dunstctl.readAllStandardOutput()).trimmed();
}

void TestFocusDunst::notificationServerNamesTheDesktop()
{
    QCOMPARE(NyroCompanionShortcuts().desktopFlavour(), QStringLiteral("dunst"));
}

// Regression: asking the notification server its name went through an introspecting proxy, which
// waited D-Bus's default 25 s on a bus that does not answer, with the focus sheet's caller frozen.
void TestFocusDunst::aSilentBusIsNotWaitedFor()
{
    const QByteArray desktop = qgetenv("XDG_CURRENT_DESKTOP");
    qputenv("XDG_CURRENT_DESKTOP", "XFCE");
    m_bus->freeze();
    QElapsedTimer waited;
    waited.start();
    const QString flavour = NyroCompanionShortcuts().desktopFlavour();
    const qint64 ms = waited.elapsed();
    m_bus->thaw();
    qputenv("XDG_CURRENT_DESKTOP", desktop);
    QCOMPARE(flavour, QStringLiteral("xfce")); // the desktop's own name still decides
    QVERIFY2(ms < 5000, qPrintable(QStringLiteral("waited %1 ms").arg(ms)));
}

void TestFocusDunst::dunstPairPausesUntilTheEnd()
{
    NyroCompanionShortcuts tool(QStringLiteral(NYRO_BINARY_DIR "/nyro-shortcuts"));
    const QString folder = m_home.filePath(QStringLiteral("config/nyro/shortcuts"));
    QCOMPARE(NyroFocusScripts::install(folder, QStringLiteral("dunst")).installed.size(), 2);
    QCOMPARE(paused(), QStringLiteral("false"));

    const QDateTime end = QDateTime::currentDateTimeUtc().addSecs(3);
    QCOMPARE(NyroFocusShortcuts::runShortcut(tool, NyroFocusShortcuts::onShortcut, NyroFocusShortcuts::endTimeText(end)),
             std::nullopt);
    QCOMPARE(paused(), QStringLiteral("true"));
    QTRY_COMPARE_WITH_TIMEOUT(paused(), QStringLiteral("false"), 8000);
}

QTEST_GUILESS_MAIN(TestFocusDunst)
#include "tst_focusdunst.moc"
