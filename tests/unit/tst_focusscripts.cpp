/*
 * Installs the ready-made On and Off scripts into a temporary home and runs them through the real
 * nyro-shortcuts program. The slots share that home and the tool object, and initTestCase() has to
 * set the environment first because the tool, the scripts and gsettings inherit it. The GNOME pair
 * is judged by the banner setting it leaves behind, the other pairs by the commands they call.
 * Tests that run scripts empty the scripts folder first, so that leftovers of an earlier flavour
 * cannot affect the result.
 */
#include "core/NyroLanguage.h"
#include "core/NyroStore.h"
#include "focus/NyroFocusScripts.h"
#include "NyroTestPlatform.h"
#include "focus/NyroFocusShortcuts.h"
#include "platform/linux/desktop/NyroCompanionShortcuts.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The ready-made Do Not Disturb scripts: installed without touching the person's own, and the GNOME
// pair run for real against a settings backend of its own in a throw-away home.
class TestFocusScripts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void flavourFollowsTheDesktop_data();
    void flavourFollowsTheDesktop();
    void installKeepsEditedScripts();
    void installFailuresReadInTheChosenLanguage();
    void gnomePairSwitchesBannersAndRestoresThemAtTheEnd();
    void gnomeOffCancelsThePendingSwitchOff();
    void otherPairsCallTheirDaemons_data();
    void otherPairsCallTheirDaemons();

private:
    // Lies under the XDG_CONFIG_HOME that initTestCase() sets, so the scripts installed here are
    // the ones nyro-shortcuts finds.
    QString folder() const { return m_home.filePath(QStringLiteral("config/nyro/shortcuts")); }
    QString banners() const;
    std::optional<QString> runOn(const QDateTime &end);

    QTemporaryDir m_home;
    std::shared_ptr<NyroCompanionShortcuts> m_tool;
};

void TestFocusScripts::initTestCase()
{
    qputenv("HOME", m_home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", m_home.filePath(QStringLiteral("run")).toUtf8());
    // The keyfile backend keeps settings in a file below XDG_CONFIG_HOME. The person's real
    // desktop settings stay untouched, and separate gsettings processes still see each other's
    // changes.
    qputenv("GSETTINGS_BACKEND", "keyfile");
    // The pending switch-off keeps its pid file in this folder, and nothing else here creates it.
    QDir().mkpath(m_home.filePath(QStringLiteral("run")));
    m_tool = std::make_shared<NyroCompanionShortcuts>(QStringLiteral(NYRO_BINARY_DIR "/nyro-shortcuts"));
    // Skipping in initTestCase() skips the whole class, including the tests that do not call
    // gsettings.
    if (QStandardPaths::findExecutable(QStringLiteral("gsettings")).isEmpty())
        QSKIP("gsettings is not installed (libglib2.0-bin)");
}

void TestFocusScripts::flavourFollowsTheDesktop_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("flavour");
    QTest::newRow("GNOME") << "GNOME" << "" << "gnome";
    // The desktop may be a colon-separated list, in which one GNOME entry is enough.
    QTest::newRow("Ubuntu's GNOME") << "ubuntu:GNOME" << "gnome-shell" << "gnome";
    QTest::newRow("Xfce") << "XFCE" << "Xfce Notify Daemon" << "xfce";
    QTest::newRow("i3 with dunst") << "i3" << "dunst" << "dunst";
    QTest::newRow("sway with mako") << "sway" << "mako" << "mako";
    QTest::newRow("KDE Plasma") << "KDE" << "Plasma" << "plasma";
    // With no desktop name to go by, the notification server alone decides.
    QTest::newRow("Plasma's server elsewhere") << "" << "Plasma" << "plasma";
    // An empty flavour means that no ready-made pair fits.
    QTest::newRow("nothing known") << "" << "" << "";
}

void TestFocusScripts::flavourFollowsTheDesktop()
{
    QFETCH(QString, desktop);
    QFETCH(QString, server);
    QFETCH(QString, flavour);
    QCOMPARE(NyroCompanionShortcuts::flavourFor(desktop, server), flavour);
}

void TestFocusScripts::installFailuresReadInTheChosenLanguage()
{
    NyroTestPlatform env;
    NyroStore store(env.platform());
    // install() is given no language, yet its messages follow this choice, so the setting reaches
    // beyond the store object.
    store.setLanguageSelection(QStringLiteral("fr"));

    // A file stands where the folder should be.
    QFile blocker(m_home.filePath(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The path runs through a plain file, so the folder cannot be created whatever the permissions
    // are.
    const QString under = QDir(blocker.fileName()).filePath(QStringLiteral("shortcuts"));
    auto outcome = NyroFocusScripts::install(under, QStringLiteral("dunst"));
    QCOMPARE(outcome.error, QStringLiteral("Impossible de créer le dossier %1.").arg(under));

    // The folder is usable this time, so the unknown flavour is the one reason to fail, and
    // nothing may be reported as installed.
    outcome = NyroFocusScripts::install(folder(), QStringLiteral("enlightenment"));
    QCOMPARE(outcome.error, QStringLiteral("Il n’y a pas de scripts pour enlightenment."));
    QVERIFY(outcome.installed.isEmpty());
    // Later tests run in the same process and would otherwise inherit French messages.
    store.setLanguageSelection(QStringLiteral("en"));
}

void TestFocusScripts::installKeepsEditedScripts()
{
    const QString on = NyroFocusShortcuts::onShortcut;
    const QString off = NyroFocusShortcuts::offShortcut;
    // With an empty folder both scripts must be reported as installed, and none as kept.
    QDir(folder()).removeRecursively();
    auto outcome = NyroFocusScripts::install(folder(), QStringLiteral("dunst"));
    QCOMPARE(outcome.installed, QStringList({on, off}));
    QVERIFY(QFileInfo(QDir(folder()).filePath(on)).isExecutable());

    // The person edits the Off script, then the desktop changes: the untouched On is replaced,
    // the edited Off is kept.
    QFile edited(QDir(folder()).filePath(off));
    // Appending leaves the shipped text in place and adds one line, the smallest kind of edit that
    // must protect the file.
    QVERIFY(edited.open(QIODevice::Append));
    edited.write("# mine\n");
    edited.close();
    outcome = NyroFocusScripts::install(folder(), QStringLiteral("gnome"));
    QCOMPARE(outcome.installed, QStringList{on});
    QCOMPARE(outcome.kept, QStringList{off});
    QCOMPARE(outcome.error, std::nullopt);
    QFile current(QDir(folder()).filePath(on));
    QVERIFY(current.open(QIODevice::ReadOnly));
    // The first install wrote the dunst version, so equality with the GNOME text proves that On
    // was really replaced.
    QCOMPARE(current.readAll(), NyroFocusScripts::script(QStringLiteral("gnome"), on));
    QVERIFY(edited.open(QIODevice::ReadOnly));
    QVERIFY(edited.readAll().endsWith("# mine\n"));

    // A new On beside an edited Off of another flavour still makes a complete setup.
    const SetupStatus status = NyroFocusShortcuts::inspectSetup(*m_tool);
    QVERIFY(status.isReady());
}

// Asks a fresh gsettings process each time, so the answer is what the scripts stored. The result
// is the printed text, "true" or "false"; an empty string, as when gsettings fails to start,
// matches neither.
QString TestFocusScripts::banners() const
{
    QProcess gsettings;
    gsettings.start(QStringLiteral("gsettings"),
                    {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.notifications"), QStringLiteral("show-banners")});
    gsettings.waitForFinished();
    return QString::fromUtf8(gsettings.readAllStandardOutput()).trimmed();
}

// Takes the same way as the program: the tool looks the script up by name and hands it the end
// time as text. No value means success.
std::optional<QString> TestFocusScripts::runOn(const QDateTime &end)
{
    return NyroFocusShortcuts::runShortcut(*m_tool, NyroFocusShortcuts::onShortcut, NyroFocusShortcuts::endTimeText(end));
}

void TestFocusScripts::gnomePairSwitchesBannersAndRestoresThemAtTheEnd()
{
    QDir(folder()).removeRecursively();
    QCOMPARE(NyroFocusScripts::install(folder(), QStringLiteral("gnome")).installed.size(), 2);
    // Banners must be on at the start, or the change to false below would prove nothing.
    QCOMPARE(banners(), QStringLiteral("true"));

    // Whole seconds: the end time carries no fraction.
    const QDateTime end = QDateTime::currentDateTimeUtc().addSecs(3);
    QCOMPARE(runOn(end), std::nullopt);
    QCOMPARE(banners(), QStringLiteral("false"));
    // Back on by itself at the end time, with nobody left to ask for it.
    QTRY_COMPARE_WITH_TIMEOUT(banners(), QStringLiteral("true"), 8000);
    // The script was told the end without its fraction. If end is 12:00:03.700 it gets 12:00:03,
    // so banners that return at 12:00:03.100 are on time; the milliseconds are taken off before
    // comparing.
    QVERIFY(QDateTime::currentDateTimeUtc() >= end.addMSecs(-end.time().msec()));
    // The switch-off forgets its pid file only after the banners are back, so that a session started
    // in between can still stop it.
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(m_home.filePath(QStringLiteral("run/nyro-focus-off.pid"))), 5000);
}

void TestFocusScripts::gnomeOffCancelsThePendingSwitchOff()
{
    QDir(folder()).removeRecursively();
    NyroFocusScripts::install(folder(), QStringLiteral("gnome"));

    // A session paused and started again: the first session's switch-off must not end the second early.
    QCOMPARE(runOn(QDateTime::currentDateTimeUtc().addSecs(2)), std::nullopt);
    // Besides restoring the banners, this Off has to cancel the switch-off still waiting from the
    // two-second session.
    QCOMPARE(NyroFocusShortcuts::runShortcut(*m_tool, NyroFocusShortcuts::offShortcut), std::nullopt);
    QCOMPARE(banners(), QStringLiteral("true"));
    // This end lies far beyond the wait below, so a leftover of the first session is all that
    // could turn the banners on during it.
    QCOMPARE(runOn(QDateTime::currentDateTimeUtc().addSecs(60)), std::nullopt);
    // The first session would have ended after 2 seconds; 3.5 seconds takes the test well past
    // that moment.
    QTest::qWait(3500);
    QCOMPARE(banners(), QStringLiteral("false"));
    QCOMPARE(NyroFocusShortcuts::runShortcut(*m_tool, NyroFocusShortcuts::offShortcut), std::nullopt);
    QCOMPARE(banners(), QStringLiteral("true"));
    // Checked without waiting: by the time Off returns, the pending switch-off and its pid file
    // must be gone.
    QVERIFY(!QFile::exists(m_home.filePath(QStringLiteral("run/nyro-focus-off.pid"))));
}

void TestFocusScripts::otherPairsCallTheirDaemons_data()
{
    QTest::addColumn<QString>("flavour");
    QTest::addColumn<QString>("on");
    QTest::addColumn<QString>("off");
    QTest::newRow("xfce") << "xfce" << "xfconf-query -c xfce4-notifyd -p /do-not-disturb -n -t bool -s true"
                          << "xfconf-query -c xfce4-notifyd -p /do-not-disturb -n -t bool -s false";
    QTest::newRow("dunst") << "dunst" << "dunstctl set-paused true" << "dunstctl set-paused false";
    QTest::newRow("mako") << "mako" << "makoctl mode -a do-not-disturb" << "makoctl mode -r do-not-disturb";
}

void TestFocusScripts::otherPairsCallTheirDaemons()
{
    // Their daemons need a desktop session this machine does not have; stand-ins on the PATH write
    // down how they were called.
    QFETCH(QString, flavour);
    QFETCH(QString, on);
    QFETCH(QString, off);
    const QString stubs = m_home.filePath(QStringLiteral("stubs"));
    // One log per flavour, so a row does not see the calls of the row before it.
    const QString calls = m_home.filePath(QStringLiteral("calls-") + flavour);
    QDir().mkpath(stubs);
    for (const char *name : {"xfconf-query", "dunstctl", "makoctl"}) {
        QFile stub(QDir(stubs).filePath(QLatin1String(name)));
        QVERIFY(stub.open(QIODevice::WriteOnly));
        // Appends one line per call, so the log keeps both the number of calls and their order.
        stub.write("#!/bin/sh\necho \"$(basename \"$0\") $*\" >>\"$STUB_CALLS\"\n");
        stub.close();
        stub.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    }
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", stubs.toUtf8() + ':' + path);
    qputenv("STUB_CALLS", calls.toUtf8());
    // Reads the log afresh at each call, which lets the waiting comparison below see new lines. No
    // log yet means no calls.
    auto called = [&] {
        QFile file(calls);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)
                                              : QStringList();
    };

    QDir(folder()).removeRecursively();
    QCOMPARE(NyroFocusScripts::install(folder(), flavour).installed.size(), 2);
    QCOMPARE(runOn(QDateTime::currentDateTimeUtc().addSecs(2)), std::nullopt);
    // Right after On returns there must be one call; an Off here would mean that the end time was
    // ignored.
    QCOMPARE(called(), QStringList{on});
    // The Off call arrives by itself once the two seconds are over.
    QTRY_COMPARE_WITH_TIMEOUT(called(), QStringList({on, off}), 6000);
    QCOMPARE(NyroFocusShortcuts::runShortcut(*m_tool, NyroFocusShortcuts::offShortcut), std::nullopt);
    // The explicit Off calls the daemon again although the timed one has already run, hence the
    // second off line.
    QCOMPARE(called(), QStringList({on, off, off}));
    // Without this the next row would put the folder on the PATH a second time.
    qputenv("PATH", path);
}

QTEST_GUILESS_MAIN(TestFocusScripts)
#include "tst_focusscripts.moc"
