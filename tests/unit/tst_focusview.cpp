/*
 * Runs the Focus tab, its ring and its setup sheet against a store whose clock the tests move.
 * Each test builds its own fixture; clicks go in through the widgets or calls through the store,
 * and both sides are then compared. Script files in a temporary config folder decide what a setup
 * check finds, so they are written before the fixture shows the tab. What follows within a call is
 * compared directly, while results of a listing are awaited with the QTRY macros.
 */
#include "core/NyroLanguage.h"
#include "core/NyroStore.h"
#include "focus/NyroFocusRing.h"
#include "focus/NyroFocusSetupView.h"
#include "focus/NyroFocusShortcuts.h"
#include "focus/NyroFocusStartButton.h"
#include "focus/NyroFocusView.h"
#include "NyroTestPlatform.h"
#include "platform/linux/desktop/NyroCompanionShortcuts.h"
#include "RecordingWorkspace.h"
#include "ui/NyroIconButton.h"
#include "ui/NyroPalette.h"
#include "ui/NyroSurfaceButton.h"
#include "ui/NyroSwitch.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QtMath>
#include <cmath>

namespace {
using Line = NyroFocusSetupView::StatusLine;

// Member order matters: destruction runs backwards, so the panel goes first and takes its child
// view with it while the store the view points to still exists. That is also why view is a plain
// pointer that nothing here deletes.
struct FocusViewFixture {
    NyroTestPlatform env;
    std::shared_ptr<RecordingWorkspace> workspace = std::make_shared<RecordingWorkspace>();
    std::unique_ptr<NyroStore> store;
    std::unique_ptr<QWidget> panel;
    NyroFocusView *view = nullptr;

    // Without the tool the platform keeps the shortcuts entry that NyroTestPlatform gave it; with
    // it, the helper program from the build folder lists the scripts on disk.
    explicit FocusViewFixture(bool withTool = true)
    {
        // The platform is completed before the store is built from it, because the store gets it
        // only through its constructor.
        NyroPlatform platform = env.platform();
        platform.workspace = workspace;
        if (withTool)
            platform.shortcuts = std::make_shared<NyroCompanionShortcuts>(QStringLiteral(NYRO_BINARY_DIR "/nyro-shortcuts"));
        store = std::make_unique<NyroStore>(platform);
        // The sheet is presented over the whole panel, so the tab sits in a panel-sized window.
        panel = std::make_unique<QWidget>();
        panel->setPalette(NyroPalette::qtPalette(false));
        panel->resize(684, 435);
        view = new NyroFocusView(store.get(), panel.get());
        // 22 + 640 leaves 22 of the panel's 684 on the right as well.
        view->setGeometry(22, 60, 640, 300);
        // The setup check may already be under way when this returns, so a test that wants scripts
        // to be found writes them before it builds the fixture.
        panel->show();
    }
};

// Read from the environment on each call, so it is valid only after initTestCase() has set
// XDG_CONFIG_HOME; unset, the path would start at the file system root.
QString scriptsFolder() { return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/nyro/shortcuts"); }

// A failed QVERIFY in here records the failure but returns only from this helper; the calling test
// carries on.
void writeScript(const QString &name)
{
    QDir().mkpath(scriptsFolder());
    QFile file(QDir(scriptsFolder()).filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\nexit 0\n");
    file.close();
    // This replaces the whole permission set: the owner may read, write and run the script, group
    // and others get nothing.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
} // namespace

class TestFocusView : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void ringFollowsTheSession();
    void controlsDriveTheStore();
    void statusLine_data();
    void statusLine();
    void showingTheTabChecksTheSetup();
    void switchShowsOffWhileItsScriptsAreMissing();
    void fullRingClosesWithoutASeam();
    void sheetFollowsTheCheck();
    void sheetInstallsThePairForThisDesktop();
    void sheetShowsAListingError();

private:
    // Outlives every fixture and is deleted with the test object, so the scripts and settings
    // written below it go too.
    QTemporaryDir m_home;
};

void TestFocusView::initTestCase()
{
    qputenv("HOME", m_home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
    // Fixes the desktop whatever machine runs the tests; sheetInstallsThePairForThisDesktop()
    // expects this name on the install button.
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");
}

// Runs before every test and every data row, so scripts from one cannot be found by the next.
void TestFocusView::init()
{
    // Two removals because the path may be either kind: a folder after most tests, a plain file
    // after sheetShowsAListingError(). The one that does not apply does nothing.
    QDir(scriptsFolder()).removeRecursively();
    QFile::remove(scriptsFolder());
}

void TestFocusView::ringFollowsTheSession()
{
    FocusViewFixture f(false);
    NyroFocusRing *ring = f.view->ring();
    QCOMPARE(ring->size(), QSize(190, 190));
    auto state = ring->state();
    QCOMPARE(state.progress, 1.0);
    QCOMPARE(state.clock, QStringLiteral("25:00"));
    QCOMPARE(state.captionKey, QStringLiteral("READY"));
    QVERIFY(!ring->isAnimating());

    f.store->startPauseTimer();
    QVERIFY(ring->isAnimating());
    f.panel->hide(); // a closed panel draws no frames
    QVERIFY(!ring->isAnimating());
    f.panel->show();
    QVERIFY(ring->isAnimating());
    f.env.clock->advance(750.5); // between ticks the arc already moved; the clock waits for the tick
    // 750.5 of 1500 seconds have passed, so 749.5 remain and the arc stands just under half. The
    // tick below rounds the remainder up to 750, which reads 12:30.
    QCOMPARE(ring->state().progress, 749.5 / 1500);
    QCOMPARE(ring->state().clock, QStringLiteral("25:00"));
    f.store->tick();
    QCOMPARE(ring->state().clock, QStringLiteral("12:30"));
    QCOMPARE(ring->state().captionKey, QStringLiteral("STAY FOCUSED"));

    f.store->startPauseTimer(); // paused: nothing drives repaints
    QVERIFY(!ring->isAnimating());
    f.store->startPauseTimer();
    // Only 750 seconds were left on resuming, so an hour is well past the end and one tick
    // finishes the session.
    f.env.clock->advance(3600);
    f.store->tick();
    state = ring->state();
    QCOMPARE(state.progress, 0.0);
    QCOMPARE(state.clock, QStringLiteral("00:00"));
    QCOMPARE(state.captionKey, QStringLiteral("SESSION COMPLETE"));
    QVERIFY(!ring->isAnimating());
    // Start on a spent session only clears the finished state. The length is not reloaded, hence
    // READY over 00:00.
    f.store->startPauseTimer();
    QCOMPARE(ring->state().captionKey, QStringLiteral("READY"));
    QCOMPARE(ring->state().clock, QStringLiteral("00:00"));
}

void TestFocusView::controlsDriveTheStore()
{
    FocusViewFixture f(false);
    const auto chips = f.view->chips();
    QCOMPARE(chips.size(), 4);
    QTest::mouseClick(chips[2], Qt::LeftButton);
    QCOMPARE(f.store->sessionLength(), 45);
    QVERIFY(chips[2]->selected() && !chips[1]->selected());
    QCOMPARE(f.view->ring()->state().clock, QStringLiteral("45:00"));

    QCOMPARE(f.view->startButton()->key(), QStringLiteral("Start Focus"));
    QCOMPARE(f.view->startButton()->symbol(), QStringLiteral("play.fill"));
    QTest::mouseClick(f.view->startButton(), Qt::LeftButton);
    QVERIFY(f.store->isTimerRunning());
    QCOMPARE(f.view->startButton()->key(), QStringLiteral("Pause"));
    QCOMPARE(f.view->startButton()->symbol(), QStringLiteral("pause.fill"));
    // The store itself accepts a new length while running, so disabling the chips is what keeps it
    // unchanged here. The click below goes to a disabled widget, which ignores it.
    for (NyroSurfaceButton *chip : chips)
        QVERIFY(!chip->isEnabled());
    QTest::mouseClick(chips[0], Qt::LeftButton);
    QCOMPARE(f.store->sessionLength(), 45);

    QTest::mouseClick(f.view->resetButton(), Qt::LeftButton);
    QVERIFY(!f.store->isTimerRunning());
    // 45 minutes at 60 seconds: Reset reloads the chosen length, not the default 25.
    QCOMPARE(f.store->secondsRemaining(), 2700);
    QVERIFY(chips[0]->isEnabled());

    QTest::mouseClick(f.view->systemSwitch(), Qt::LeftButton);
    QVERIFY(!f.store->useSystemDoNotDisturb());
    QVERIFY(!f.view->systemSwitch()->isChecked());
}

void TestFocusView::statusLine_data()
{
    QTest::addColumn<bool>("switchOn");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("shown");
    const QString done = QStringLiteral("Shortcut completed. Check the macOS Focus indicator to confirm Do Not Disturb.");
    const QString doneHere = QStringLiteral("Shortcut completed. Check your desktop's indicator to confirm Do Not Disturb.");
    QTest::newRow("connected") << true << true << "en" << done << "checkmark.circle.fill" << doneHere;
    QTest::newRow("not connected") << true << false << "en" << done << "info.circle" << doneHere;
    // With the switch off, the message and the connected flag no longer count: a fixed sentence is
    // shown, without a symbol.
    QTest::newRow("switch off") << false << true << "en" << done << ""
                                << "NYRO timer only — Do Not Disturb is unchanged.";
    // Composed sentences: the fixed part is worded for this system, what they carry stays.
    QTest::newRow("no tool") << true << false << "en" << "Cannot open Apple Shortcuts: No such file or directory"
                             << "info.circle" << "Cannot start nyro-shortcuts: No such file or directory";
    QTest::newRow("silent script") << true << false << "en"
                                   << "The shortcut 'NYRO - Focus Off' did not run. Create it in Apple Shortcuts."
                                   << "info.circle"
                                   << "The script 'NYRO - Focus Off' did not run. Create it in the scripts folder.";
    // The carried error holds a "%@" of its own. It must come through as it is and not be taken
    // for a placeholder when the French sentence is filled in.
    QTest::newRow("two parts, translated") << true << false << "fr" << "Couldn't run 'NYRO - Focus On': no %@ bus"
                                           << "info.circle" << "Impossible d'exécuter « NYRO - Focus On » : no %@ bus";
}

void TestFocusView::statusLine()
{
    QFETCH(bool, switchOn);
    QFETCH(bool, connected);
    QFETCH(QString, language);
    QFETCH(QString, message);
    QFETCH(QString, symbol);
    QFETCH(QString, shown);
    FocusViewFixture f(false);
    // A check that ended later would write its own message over the row's.
    QTRY_VERIFY(!f.store->systemFocusCheckingSetup());
    f.store->setLanguageSelection(language);
    f.store->setUseSystemDoNotDisturb(switchOn);
    f.store->setSystemFocusIsConnected(connected);
    // Set last, so nothing the setters above do to the message can replace the row's text.
    f.store->setSystemFocusMessage(message);
    QCOMPARE(f.view->statusSymbol(), symbol);
    QCOMPARE(f.view->statusText(), shown);
}

void TestFocusView::showingTheTabChecksTheSetup()
{
    writeScript(NyroFocusShortcuts::onShortcut);
    writeScript(NyroFocusShortcuts::offShortcut);
    FocusViewFixture f;
    QTRY_VERIFY(f.store->systemFocusSetupChecked());
    QCOMPARE(f.store->systemFocusMessage(), QStringLiteral("Shortcuts found. Start Focus to request Do Not Disturb."));
}

// The wish is kept, but the switch shows what can happen: off without the scripts, and why.
void TestFocusView::switchShowsOffWhileItsScriptsAreMissing()
{
    writeScript(NyroFocusShortcuts::onShortcut);
    FocusViewFixture f;
    QTRY_VERIFY(f.store->systemFocusSetupChecked());
    f.store->setUseSystemDoNotDisturb(true);
    QVERIFY(!f.view->systemSwitch()->isChecked());
    QVERIFY2(f.view->statusText().contains(NyroFocusShortcuts::offShortcut), qPrintable(f.view->statusText()));
    QCOMPARE(f.view->statusSymbol(), QStringLiteral("info.circle"));
    QVERIFY(f.store->useSystemDoNotDisturb());

    // Turned on again once the missing script is there: a click looks again and the switch follows.
    writeScript(NyroFocusShortcuts::offShortcut);
    // The wish is already on while the switch shows off, so this click must not flip the wish to
    // off. It starts a new listing, whose result is awaited; the next click, on a switch that
    // shows on, takes effect at once.
    QTest::mouseClick(f.view->systemSwitch(), Qt::LeftButton);
    QTRY_VERIFY(f.view->systemSwitch()->isChecked());
    QVERIFY(f.store->useSystemDoNotDisturb());
    QTest::mouseClick(f.view->systemSwitch(), Qt::LeftButton);
    QVERIFY(!f.view->systemSwitch()->isChecked());
    QVERIFY(!f.store->useSystemDoNotDisturb());
}

// A fresh session shows a full ring: its colour runs on past the top into the round head, with no
// bronze break a few degrees before it.
void TestFocusView::fullRingClosesWithoutASeam()
{
    FocusViewFixture f(false);
    NyroFocusRing *ring = f.view->ring();
    QCOMPARE(ring->state().progress, 1.0);
    QImage image(ring->size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, and any gap in the ring should read as black, far from
    // both colours.
    image.fill(Qt::black);
    ring->render(&image);
    // The middle of the band, where samples stay clear of its smoothed edges.
    const double radius = (NyroFocusRing::side - NyroFocusRing::lineWidth) / 2;
    // 90° is the top and y is subtracted because image rows count downwards. So 14 samples at
    // 104°, left of the top, and -30 at 60°, to its right.
    const auto colourAt = [&](double degreesAnticlockwiseFromTop) {
        const double a = qDegreesToRadians(90 + degreesAnticlockwiseFromTop);
        return image.pixelColor(qRound(image.width() / 2.0 + radius * std::cos(a)),
                                qRound(image.height() / 2.0 - radius * std::sin(a)));
    };
    // Sum of the three channel differences, from 0 for equal colours to 765 for black against
    // white.
    const auto distance = [](const QColor &a, const QColor &b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    const QColor head = NyroFocusRing::headColour(1.0);
    for (const double at : {0.0, 2.0, 3.0, 4.0, 5.0, 6.0, 9.0, 14.0})
        QVERIFY2(distance(colourAt(at), head) < 40,
                 qPrintable(QStringLiteral("%1° before the top: %2").arg(at).arg(colourAt(at).name())));
    QVERIFY(distance(colourAt(-30), NyroPalette::bronze()) < 60); // the start is still bronze
}

void TestFocusView::sheetFollowsTheCheck()
{
    writeScript(NyroFocusShortcuts::onShortcut);
    FocusViewFixture f;
    // The tab's own check must be over first, so that the checking state seen below belongs to the
    // one the sheet starts.
    QTRY_VERIFY(f.store->systemFocusSetupChecked());

    QTest::mouseClick(f.view->setUpButton(), Qt::LeftButton);
    QVERIFY(f.view->showingFocusSetup());
    NyroFocusSetupView *sheet = f.view->setupSheet();
    QVERIFY(sheet);
    QCOMPARE(sheet->size(), QSize(520, 435));
    QVERIFY(sheet->isVisible());
    QCOMPARE(sheet->statusLine(), Line::checking);
    QVERIFY(!sheet->checkButton()->isEnabled());
    QTest::mouseClick(sheet->checkButton(), Qt::LeftButton); // cannot start a second listing

    QTRY_VERIFY(!f.store->systemFocusCheckingSetup());
    QVERIFY(sheet->onRowFound());
    QVERIFY(!sheet->offRowFound());
    QCOMPARE(sheet->statusLine(), Line::missing);
    QVERIFY(sheet->checkButton()->isEnabled());

    QTest::mouseClick(sheet->openButton(), Qt::LeftButton);
    QCOMPARE(f.workspace->openedUrls, QList<QUrl>{QUrl::fromLocalFile(scriptsFolder())});

    writeScript(NyroFocusShortcuts::offShortcut);
    QTest::mouseClick(sheet->checkButton(), Qt::LeftButton);
    // Compared without waiting: the result can only arrive once events are processed, which the
    // next line does.
    QCOMPARE(sheet->statusLine(), Line::checking);
    QTRY_COMPARE(sheet->statusLine(), Line::ready);
    QVERIFY(sheet->offRowFound());

    QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
    QVERIFY(!f.view->showingFocusSetup());
    // The flag drops at once, but the sheet goes away later, so its pointer is awaited.
    QTRY_VERIFY(!f.view->setupSheet());
}

void TestFocusView::sheetInstallsThePairForThisDesktop()
{
    FocusViewFixture f;
    QTRY_VERIFY(f.store->systemFocusSetupChecked());
    f.view->setShowingFocusSetup(true);
    NyroFocusSetupView *sheet = f.view->setupSheet();
    QVERIFY(sheet->installButton()->isVisibleTo(sheet));
    QCOMPARE(sheet->installButton()->shownText(), QStringLiteral("Install scripts for GNOME"));
    QTest::mouseClick(sheet->installButton(), Qt::LeftButton);
    QCOMPARE(sheet->installMessage(), QStringLiteral("Scripts installed."));
    // Nobody clicked the check button: installing must lead to a new listing by itself.
    QTRY_COMPARE(sheet->statusLine(), Line::ready);
    QVERIFY(QFileInfo(QDir(scriptsFolder()).filePath(NyroFocusShortcuts::onShortcut)).isExecutable());
}

void TestFocusView::sheetShowsAListingError()
{
    // Only the parent is created. A plain file then takes the folder's place, so listing it fails
    // instead of finding nothing.
    QDir().mkpath(QFileInfo(scriptsFolder()).path());
    QFile file(scriptsFolder());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    FocusViewFixture f;
    f.view->setShowingFocusSetup(true);
    NyroFocusSetupView *sheet = f.view->setupSheet();
    QTRY_COMPARE(sheet->statusLine(), Line::error);
    // Only the fixed beginning is compared, since the reason after it comes from the failure
    // itself.
    QVERIFY(sheet->statusText().startsWith(QStringLiteral("Could not list Apple Shortcuts: ")));
    QVERIFY(!sheet->onRowFound() && !sheet->offRowFound());
    QCOMPARE(f.store->systemFocusMessage(), sheet->statusText());
}

// Widgets need a QApplication, which the guiless variant does not create.
QTEST_MAIN(TestFocusView)
#include "tst_focusview.moc"
