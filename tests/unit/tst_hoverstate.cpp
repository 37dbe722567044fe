#include "panel/NyroPanel.h"
#include "PanelHarness.h"
#include "ui/NyroPanelMotion.h"

#include <QSignalSpy>
#include <QMenu>
#include <QTest>

#include <algorithm>

using namespace NyroPanelGeometry;

Q_DECLARE_METATYPE(std::optional<NyroScreenInfo>)
Q_DECLARE_METATYPE(QList<NyroScreenInfo>)

namespace {
const QRectF builtInFrame(0, 0, 1512, 982);
const NyroScreenInfo builtIn = FakeScreens::notched(builtInFrame, 664.5, 849.5, 31.6);
const QRect collapsedFrame(664, 0, 185, 32);
const QRect previewFrame(346, 0, 820, 165);
const QRect expandedFrame(414, 0, 684, 435);
const int openMs = NyroPanelMotion::msec(NyroPanelMotion::openDuration);
const int closeMs = NyroPanelMotion::msec(NyroPanelMotion::closeDuration);

// Counts what reaches the window from the outside: moves and resizes.
class GeometryEvents : public QObject {
public:
    explicit GeometryEvents(QWidget *w) { w->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Move || e->type() == QEvent::Resize)
            ++count;
        return false;
    }
    int count = 0;
};
} // namespace

class TestHoverState : public QObject {
    Q_OBJECT
private slots:
    void creationPlacesThePanel_data();
    void creationPlacesThePanel();
    void previewOpensAfterResting_data();
    void previewOpensAfterResting();
    void collapsesAfterTheDelay_data();
    void collapsesAfterTheDelay();
    void returningKeepsItOpen();
    void expandingGivesAGracePeriod();
    void pinnedPanelReturnsAndStays();
    void openMenuHoldsThePanel();
    void outgoingFileDragHoldsThePanel();
    void withoutOpenOnHover();
    void unchangedChecksLeaveTheWindowAlone();
    void wingsReframeTheCollapsedPanel();
    void viewChangesFollowAtTheNextCheck();
    void aChangeOfSizeResizesTheWindowOnce();
    void showSettingsOpensOnSettings();
    void openedOnPurposeStaysOpen_data();
    void openedOnPurposeStaysOpen();
    void screensComeAndGo();
    void showOnChoosesTheMonitor_data();
    void showOnChoosesTheMonitor();
    void showOnPointerFollowsTheTopEdge();
    void fullScreenWindowHidesTheNotch_data();
    void fullScreenWindowHidesTheNotch();
    void topBarPushesTheNotchDown_data();
    void topBarPushesTheNotchDown();
    void noScreenAtAll();
    void restsWhileThePointerIsWatched_data();
    void restsWhileThePointerIsWatched();
    void restsOverTheOpenPanelWhereLeavingIsHeard_data();
    void restsOverTheOpenPanelWhereLeavingIsHeard();
    void nothingToDoOutsideTheWatchedAreas_data();
    void nothingToDoOutsideTheWatchedAreas();
};

void TestHoverState::creationPlacesThePanel_data()
{
    QTest::addColumn<std::optional<NyroScreenInfo>>("screen");
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<bool>("hasNotch");

    QTest::newRow("notched") << std::optional(builtIn) << collapsedFrame << true;
    QTest::newRow("plain") << std::optional(FakeScreens::plain(builtInFrame)) << QRect(636, 0, 240, 40) << false;
    QTest::newRow("plain, second screen")
        << std::optional(FakeScreens::plain(QRectF(1512, 100, 1920, 1080))) << QRect(1512 + 840, 100, 240, 40) << false;
}

void TestHoverState::creationPlacesThePanel()
{
    QFETCH(std::optional<NyroScreenInfo>, screen);
    QFETCH(QRect, frame);
    QFETCH(bool, hasNotch);

    PanelHarness h(screen);
    QCOMPARE(h.controller->panel()->geometry(), frame);
    QVERIFY(!h.animating());
    QVERIFY(h.controller->panel()->isVisible());
    QCOMPARE(h.store->nativeNotchSize().has_value(), hasNotch);
    QCOMPARE(h.controller->lastCompactSize(), h.store->compactSize());
    QCOMPARE(h.controller->lastPresentation(), 0);
    QVERIFY(h.controller->panel()->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(h.controller->panel()->testAttribute(Qt::WA_ShowWithoutActivating));
    QCOMPARE(h.controller->hoverTimer()->interval(), 65);
}

void TestHoverState::previewOpensAfterResting_data()
{
    QTest::addColumn<QString>("pointer");      // per check: n at the notch, a away
    QTest::addColumn<QString>("presentation"); // per check, after it

    QTest::newRow("rests: opens at the third check") << "nnn" << "001";
    QTest::newRow("crosses in two checks") << "nna" << "000";
    QTest::newRow("one check away restarts the dwell") << "nnanna" << "000000";
    QTest::newRow("back long enough") << "nnannn" << "000001";
    QTest::newRow("stays open at the notch") << "nnnnnn" << "001111";
}

void TestHoverState::previewOpensAfterResting()
{
    QFETCH(QString, pointer);
    QFETCH(QString, presentation);

    PanelHarness h;
    QString seen;
    for (QChar c : pointer) {
        h.pointAt(c == 'n' ? PanelHarness::atNotch : PanelHarness::away);
        h.check();
        seen += QString::number(h.presentation());
    }
    QCOMPARE(seen, presentation);
    if (h.presentation() == preview) {
        QCOMPARE(h.target(), previewFrame);
        QCOMPARE(h.animationMs(), openMs);
        QCOMPARE(h.controller->lastPresentation(), 1);
        h.settle();
        QCOMPARE(h.controller->panel()->geometry(), previewFrame);
    }
}

void TestHoverState::collapsesAfterTheDelay_data()
{
    QTest::addColumn<double>("delay");
    QTest::addColumn<int>("collapsingCheck"); // index of the first check away that collapses

    // Checks away at 0, 0.065, ...: the first at least `delay` after the first one collapses.
    QTest::newRow("default 0.42") << 0.42 << 7;
    QTest::newRow("exactly on a check") << 0.39 << 6;
    QTest::newRow("one second") << 1.0 << 16;
    QTest::newRow("no delay") << 0.0 << 0;
}

void TestHoverState::collapsesAfterTheDelay()
{
    QFETCH(double, delay);
    QFETCH(int, collapsingCheck);

    PanelHarness h;
    h.store->setSecondsSinceHover(delay);
    h.pointAt(PanelHarness::atNotch);
    h.check(), h.check(), h.check();
    QCOMPARE(h.presentation(), int(preview));
    h.settle();

    h.pointAt(PanelHarness::away);
    const QDateTime firstAway = h.env.clock->now().addMSecs(65);
    for (int i = 0; i < collapsingCheck; ++i) {
        h.check();
        QVERIFY2(h.store->preview(), qPrintable(QStringLiteral("collapsed early at check %1").arg(i)));
    }
    h.check();
    QVERIFY(!h.store->preview() && !h.store->expanded());
    QCOMPARE(h.target(), collapsedFrame);
    QCOMPARE(h.animationMs(), closeMs);
    QCOMPARE(h.controller->lastPresentation(), 0);
    // The measurement survives the collapse until the pointer comes back.
    QCOMPARE(h.controller->mouseLeftAt(), firstAway);
}

void TestHoverState::returningKeepsItOpen()
{
    PanelHarness h;
    h.pointAt(PanelHarness::atNotch);
    h.check(), h.check(), h.check();
    h.settle();

    // Away for 0.39 s, then one check over the preview (below the notch zone): the clock restarts.
    h.pointAt(PanelHarness::away);
    for (int i = 0; i < 6; ++i)
        h.check();
    h.pointAt(QPointF(400, 150));
    h.check();
    QVERIFY(!h.controller->mouseLeftAt());
    h.pointAt(PanelHarness::away);
    for (int i = 0; i < 7; ++i)
        h.check();
    QVERIFY(h.store->preview());
    h.check();
    QVERIFY(!h.store->preview());

    // Hovering never expands.
    h.pointAt(PanelHarness::atNotch);
    for (int i = 0; i < 30; ++i)
        h.check();
    QVERIFY(h.store->preview() && !h.store->expanded());
}

void TestHoverState::expandingGivesAGracePeriod()
{
    PanelHarness h;
    h.controller->toggle();
    QVERIFY(h.store->expanded() && !h.store->preview());
    QCOMPARE(h.target(), expandedFrame);
    QCOMPARE(h.animationMs(), openMs);
    QCOMPARE(h.controller->detailOpenedAt(), h.env.clock->now());
    h.settle();

    // Checks at 0.065 k: the grace ends at k = 10 (0.65 s), which starts the delay; 0.42 s later,
    // at k = 17 (1.105 s), it closes.
    for (int k = 1; k <= 16; ++k) {
        h.check();
        QVERIFY2(h.store->expanded(), qPrintable(QStringLiteral("collapsed at check %1").arg(k)));
        QCOMPARE(h.controller->mouseLeftAt().has_value(), k >= 10);
    }
    h.check();
    QVERIFY(!h.store->expanded());
    QCOMPARE(h.target(), collapsedFrame);

    // toggle() closes an expanded panel at once.
    h.controller->toggle();
    h.controller->toggle();
    QVERIFY(!h.store->expanded());
    QCOMPARE(h.target(), collapsedFrame);
}

void TestHoverState::openMenuHoldsThePanel()
{
    // Choosing from a tile's context menu outside the panel's frame must not close the panel under it.
    PanelHarness h;
    h.controller->toggle();
    h.settle();
    QMenu menu;
    menu.addAction(QStringLiteral("Remove from shelf"));
    menu.popup(QPoint(100, 900));
    QTRY_VERIFY(QApplication::activePopupWidget());
    h.pointAt(PanelHarness::away);
    for (int i = 0; i < 40; ++i)
        h.check();
    QCOMPARE(h.presentation(), int(expanded));

    menu.close();
    QTRY_VERIFY(!QApplication::activePopupWidget());
    for (int i = 0; i < 40; ++i)
        h.check();
    QCOMPARE(h.presentation(), int(collapsed));
}

void TestHoverState::outgoingFileDragHoldsThePanel()
{
    // A tile dragged off the shelf to a window far away: the views under the running drag must stay.
    PanelHarness h;
    h.controller->toggle();
    h.settle();
    h.store->setIsSendingFiles(true);
    for (const QPointF p : {PanelHarness::away, PanelHarness::atNotch, QPointF(1500, 980)}) {
        h.pointAt(p);
        for (int i = 0; i < 20; ++i)
            h.check();
        QCOMPARE(h.presentation(), int(expanded));
    }

    // Once it has landed, the ordinary rules: away for the delay, and the panel closes.
    h.store->setIsSendingFiles(false);
    h.pointAt(PanelHarness::away);
    h.check();
    QCOMPARE(h.presentation(), int(expanded));
    for (int i = 0; i < 10; ++i)
        h.check();
    QCOMPARE(h.presentation(), int(collapsed));
}

void TestHoverState::pinnedPanelReturnsAndStays()
{
    PanelHarness h;
    h.store->setPinned(true);
    h.check();
    QCOMPARE(h.presentation(), int(preview)); // with the pointer far away

    h.controller->toggle();
    QCOMPARE(h.presentation(), int(expanded));
    for (int i = 0; i < 40; ++i)
        h.check();
    QCOMPARE(h.presentation(), int(expanded));

    // "Open NYRO" on the expanded pinned panel closes it, and the next check brings the preview.
    h.controller->toggle();
    QCOMPARE(h.presentation(), int(collapsed));
    h.check();
    QCOMPARE(h.presentation(), int(preview));
    QCOMPARE(h.target(), previewFrame);

    // The minimize control unpins first, so the panel closes for good.
    h.controller->toggle();
    h.store->setPinned(false);
    h.store->dismissPanel();
    h.check();
    QCOMPARE(h.target(), collapsedFrame);
    for (int i = 0; i < 20; ++i)
        h.check();
    QCOMPARE(h.presentation(), int(collapsed));
}

void TestHoverState::withoutOpenOnHover()
{
    PanelHarness h;
    h.store->setOpenOnHover(false);
    h.pointAt(PanelHarness::atNotch);
    for (int i = 0; i < 20; ++i)
        h.check();
    QCOMPARE(h.presentation(), int(collapsed));
    QVERIFY(!h.controller->hoverEnteredAt());

    // A click on the collapsed panel opens the preview; the window follows at the next check.
    h.store->showPreview();
    h.check();
    QCOMPARE(h.target(), previewFrame);
    h.settle();
    for (int i = 0; i < 20; ++i)
        h.check();
    QCOMPARE(h.presentation(), int(preview)); // the notch lies inside the open panel

    h.pointAt(PanelHarness::away);
    for (int i = 0; i < 7; ++i)
        h.check();
    QCOMPARE(h.presentation(), int(preview));
    h.check();
    QCOMPARE(h.presentation(), int(collapsed));
}

void TestHoverState::unchangedChecksLeaveTheWindowAlone()
{
    PanelHarness h;
    GeometryEvents events(h.controller->panel());
    const int calls = h.controller->windowCallCount();
    for (int i = 0; i < 100; ++i)
        h.check();
    h.pointAt(PanelHarness::atNotch);
    h.check(), h.check(), h.check();
    h.settle();
    const int callsWhenOpen = h.controller->windowCallCount();
    QCOMPARE(callsWhenOpen, calls + 2); // the preview's frame and its raise
    const int eventsWhenOpen = events.count;
    for (int i = 0; i < 100; ++i)
        h.check();
    QCOMPARE(h.controller->windowCallCount(), callsWhenOpen);
    QCOMPARE(events.count, eventsWhenOpen);

    // An animated request for the frame already requested is dropped.
    h.controller->updateFrame(true);
    QCOMPARE(h.controller->windowCallCount(), callsWhenOpen);
}

void TestHoverState::wingsReframeTheCollapsedPanel()
{
    PanelHarness h;
    // The first running download gives the notch its wings: 185 + 188.
    h.store->setDownloads({NyroDownload{QStringLiteral("/tmp/x.part"), QStringLiteral("x.part"),
                                        h.env.clock->now(), true}});
    QCOMPARE(h.store->compactSize(), QSizeF(373, 32));
    h.check();
    QCOMPARE(h.target(), QRect(570, 0, 373, 32));
    QCOMPARE(h.animationMs(), closeMs); // neither presentation flag is set
    QCOMPARE(h.controller->lastCompactSize(), QSizeF(373, 32));

    // The zone follows the wings: 214.5 either side of the centre.
    h.pointAt(QPointF(756 - 214, 5));
    h.check(), h.check(), h.check();
    QCOMPARE(h.presentation(), int(preview));
}

void TestHoverState::viewChangesFollowAtTheNextCheck()
{
    PanelHarness h;
    h.pointAt(QPointF(700, 200)); // over the expanded panel once it is there
    h.store->showTab(NyroTab::calendar);
    QCOMPARE(h.target(), collapsedFrame);
    h.check();
    QCOMPARE(h.target(), expandedFrame);
    QCOMPARE(h.animationMs(), openMs);
    QCOMPARE(h.controller->detailOpenedAt(), h.env.clock->now());
    QCOMPARE(h.controller->lastPresentation(), 2);
    h.settle();

    h.store->dismissPanel();
    h.check();
    QCOMPARE(h.target(), collapsedFrame);
    QCOMPARE(h.animationMs(), closeMs);
    QCOMPARE(h.controller->lastPresentation(), 0);
}

// On X11 the window takes the room both frames need at the start of a change and the new frame at its
// end; in between only the frame the panel shows moves, and with it what takes the pointer.
void TestHoverState::aChangeOfSizeResizesTheWindowOnce()
{
    PanelHarness h;
    NyroPanel *panel = h.controller->panel();
    struct Steps {
        QRect from, to;
        std::function<void()> go;
    } steps[] = {
        {collapsedFrame, previewFrame, [&] { h.store->showPreview(); }},
        {previewFrame, expandedFrame, [&] { h.store->showTab(NyroTab::shelf); }},
        {expandedFrame, collapsedFrame, [&] { h.store->dismissPanel(); }},
    };
    h.pointAt(QPointF(700, 200));
    for (const Steps &step : steps) {
        step.go();
        h.check();
        QVERIFY(h.animating());
        const QRect room = step.from.united(step.to);
        QCOMPARE(panel->geometry(), room);
        QCOMPARE(h.controller->shownFrame(), step.from);
        for (int ms : {70, 140, 210}) {
            h.controller->frameAnimation()->setCurrentTime(ms);
            const QRect shown = h.controller->shownFrame();
            QCOMPARE(panel->geometry(), room);
            QVERIFY(room.contains(shown));
            QVERIFY(shown != step.from && shown != step.to);
            QCOMPARE(shown.top(), 0);
            QVERIFY(qAbs(shown.center().x() - room.center().x()) <= 1);
        }
        h.settle();
        QCOMPARE(panel->geometry(), step.to);
        QCOMPARE(h.controller->shownFrame(), step.to);
    }
}

void TestHoverState::showSettingsOpensOnSettings()
{
    PanelHarness h;
    h.controller->showSettings();
    QCOMPARE(h.store->selectedTab(), NyroTab::settings);
    QVERIFY(h.store->expanded() && !h.store->preview());
    QCOMPARE(h.target(), expandedFrame);
    QCOMPARE(h.controller->detailOpenedAt(), h.env.clock->now());
}

void TestHoverState::openedOnPurposeStaysOpen_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("dismissal");
    for (const char *command : {"open", "shelf", "settings"}) {
        for (const char *dismissal : {"pointer in and out", "keyboard taken", "dismissed by a view"})
            QTest::addRow("%s, %s", command, dismissal) << QString::fromLatin1(command) << QString::fromLatin1(dismissal);
    }
}

// Opened from anywhere on the screen, the panel waits for the person however far away the pointer is.
void TestHoverState::openedOnPurposeStaysOpen()
{
    QFETCH(QString, command);
    QFETCH(QString, dismissal);
    PanelHarness h;
    auto openIt = [&] {
        if (command == u"open")
            h.controller->open();
        else if (command == u"shelf")
            h.controller->open(NyroTab::shelf);
        else
            h.controller->showSettings();
    };
    const NyroTab tab = command == u"shelf" ? NyroTab::shelf : command == u"settings" ? NyroTab::settings : NyroTab::media;

    // Twice: a collapse left its measurement behind, which must not close the second opening at once.
    for (int round = 0; round < 2; ++round) {
        openIt();
        h.settle();
        QCOMPARE(h.presentation(), int(expanded));
        QCOMPARE(h.store->selectedTab(), tab);
        QVERIFY(h.controller->heldOpen());
        for (int i = 0; i < 60; ++i)
            h.check();
        QCOMPARE(h.presentation(), int(expanded));
        // Opening again never closes it.
        openIt();
        h.check();
        QCOMPARE(h.presentation(), int(expanded));

        if (dismissal == u"pointer in and out") {
            h.pointAt(QPointF(756, 300));
            h.check();
            QVERIFY(!h.controller->heldOpen());
            h.pointAt(PanelHarness::away);
        } else if (dismissal == u"keyboard taken") {
            QEvent deactivate(QEvent::WindowDeactivate);
            QCoreApplication::sendEvent(h.controller->panel(), &deactivate);
        } else {
            h.store->dismissPanel();
        }
        h.check();
        for (int i = 0; i < 20 && h.presentation() != int(collapsed); ++i)
            h.check();
        QCOMPARE(h.presentation(), int(collapsed));
        QVERIFY(!h.controller->heldOpen());
        for (int i = 0; i < 5; ++i)
            h.check();
    }
}

void TestHoverState::screensComeAndGo()
{
    // The panel sits on an external main screen, with the built-in one to its right.
    const NyroScreenInfo external = FakeScreens::plain(QRectF(-1920, 0, 1920, 1080), QStringLiteral("external"));
    PanelHarness h(external);
    h.screens->setScreens({external, builtIn});
    QCOMPARE(h.controller->panel()->geometry(), QRect(-960 - 120, 0, 240, 40));
    h.controller->toggle();
    QVERIFY(h.animating());

    // Unplugging it moves the panel to the remaining screen at once, and measures its notch.
    h.screens->setScreens({builtIn});
    QVERIFY(!h.animating());
    QCOMPARE(h.controller->activeScreen()->name, builtIn.name);
    QCOMPARE(h.store->nativeNotchSize(), std::optional(QSizeF(185, 32)));
    QCOMPARE(h.controller->panel()->geometry(), expandedFrame);
    QCOMPARE(h.controller->lastCompactSize(), QSizeF(185, 32));

    // Without a main screen the first screen of the list is used.
    const NyroScreenInfo wide = FakeScreens::plain(QRectF(0, 0, 2560, 1440), QStringLiteral("wide"));
    h.screens->setScreensWithoutMain({wide, builtIn});
    QCOMPARE(h.controller->activeScreen()->name, wide.name);
    QCOMPARE(h.store->nativeNotchSize(), std::nullopt);
    QCOMPARE(h.controller->panel()->geometry(), QRect(1280 - 342, 0, 684, 435));
}

namespace {
const NyroScreenInfo leftMonitor = FakeScreens::plain(QRectF(0, 0, 1512, 982), QStringLiteral("DP-1"));
const NyroScreenInfo rightMonitor = FakeScreens::plain(QRectF(1512, 0, 1920, 1080), QStringLiteral("HDMI-1"));
const QRect collapsedOnLeft(756 - 120, 0, 240, 40);
const QRect collapsedOnRight(1512 + 960 - 120, 0, 240, 40);
} // namespace

void TestHoverState::showOnChoosesTheMonitor_data()
{
    QTest::addColumn<QString>("showOn");
    QTest::addColumn<bool>("rightIsPrimary"); // otherwise the desktop names none, as under XWayland
    QTest::addColumn<QPointF>("pointerAtStart");
    QTest::addColumn<QRect>("frame");

    const QPointF onLeft(700, 500), onRight(2000, 500);
    QTest::newRow("primary named") << "primary" << true << onLeft << collapsedOnRight;
    QTest::newRow("no primary named: where the pointer was at start") << "primary" << false << onRight << collapsedOnRight;
    QTest::newRow("no primary named, pointer on the other") << "primary" << false << onLeft << collapsedOnLeft;
    QTest::newRow("named monitor") << "monitor:DP-1" << true << onRight << collapsedOnLeft;
    QTest::newRow("named monitor not connected") << "monitor:DP-9" << true << onLeft << collapsedOnRight;
    QTest::newRow("with the pointer") << "pointer" << true << onLeft << collapsedOnLeft;
    QTest::newRow("unknown setting reads as primary") << "the big one" << true << onLeft << collapsedOnRight;
}

void TestHoverState::showOnChoosesTheMonitor()
{
    QFETCH(QString, showOn);
    QFETCH(bool, rightIsPrimary);
    QFETCH(QPointF, pointerAtStart);
    QFETCH(QRect, frame);

    NyroTestPlatform env;
    env.defaults->setString(NyroStore::showOnKey, showOn);
    auto screens = std::make_shared<FakeScreens>();
    if (rightIsPrimary)
        screens->setScreens({leftMonitor, rightMonitor}, rightMonitor);
    else
        screens->setScreensWithoutMain({leftMonitor, rightMonitor});
    screens->setPointer(pointerAtStart);
    NyroPlatform platform = env.platform();
    platform.screens = screens;
    NyroStore store(platform);
    store.routineTimer()->stop();
    NyroWindowController controller(&store);
    controller.hoverTimer()->stop();
    QCOMPARE(controller.panel()->geometry(), frame);

    // Monitors re-arranged without the chosen one leaving: the panel stays where it is, wherever the
    // pointer has gone since.
    screens->setPointer(QPointF(2 * 1512 - pointerAtStart.x(), 500));
    if (rightIsPrimary)
        screens->setScreens({rightMonitor, leftMonitor}, rightMonitor);
    else
        screens->setScreensWithoutMain({rightMonitor, leftMonitor});
    if (showOn != u"pointer")
        QCOMPARE(controller.panel()->geometry(), frame);

    // Unplugging the monitor it sits on moves it to the one left; plugging it back returns it there.
    const NyroScreenInfo &sitsOn = frame == collapsedOnLeft ? leftMonitor : rightMonitor;
    const NyroScreenInfo &other = frame == collapsedOnLeft ? rightMonitor : leftMonitor;
    screens->setScreens({other});
    QCOMPARE(controller.activeScreen()->name, other.name);
    if (showOn == u"monitor:DP-1") {
        screens->setScreens({leftMonitor, rightMonitor}, rightMonitor);
        QCOMPARE(controller.panel()->geometry(), collapsedOnLeft);
    }
    Q_UNUSED(sitsOn);

    // A change of the setting applies at once.
    screens->setScreens({leftMonitor, rightMonitor}, leftMonitor);
    store.setShowOn(QStringLiteral("monitor:HDMI-1"));
    QCOMPARE(controller.panel()->geometry(), collapsedOnRight);
    QCOMPARE(env.defaults->string(NyroStore::showOnKey), std::optional(QStringLiteral("monitor:HDMI-1")));
}

// The panel follows the pointer to another monitor once it rests at that one's top edge, as it does
// to open the preview; passing through on the way elsewhere does not move it.
void TestHoverState::showOnPointerFollowsTheTopEdge()
{
    PanelHarness h(leftMonitor);
    h.screens->setScreens({leftMonitor, rightMonitor});
    h.store->setShowOn(NyroStore::showOnPointer);
    h.pointAt(QPointF(300, 600));
    h.check();
    QCOMPARE(h.controller->panel()->geometry(), collapsedOnLeft);

    // Anywhere on the other monitor but its top edge.
    h.pointAt(QPointF(2000, 600));
    for (int i = 0; i < 10; ++i)
        h.check();
    QCOMPARE(h.controller->activeScreen()->name, leftMonitor.name);

    // One check at its top edge, then away: nothing.
    h.pointAt(QPointF(1600, 10));
    h.check();
    h.pointAt(QPointF(2000, 600));
    h.check();
    h.check();
    QCOMPARE(h.controller->activeScreen()->name, leftMonitor.name);

    // Resting at the top edge (not at its centre): the notch moves there at the third check.
    h.pointAt(QPointF(1600, 10));
    h.check();
    h.check();
    QCOMPARE(h.controller->activeScreen()->name, leftMonitor.name);
    h.check();
    QCOMPARE(h.controller->activeScreen()->name, rightMonitor.name);
    QCOMPARE(h.controller->panel()->geometry(), collapsedOnRight);
    QVERIFY(!h.animating());

    // An open panel stays where it is while the pointer works elsewhere.
    h.controller->open();
    h.pointAt(QPointF(300, 10));
    for (int i = 0; i < 10; ++i)
        h.check();
    QCOMPARE(h.controller->activeScreen()->name, rightMonitor.name);

    // With the primary choice the pointer moves nothing.
    h.store->dismissPanel();
    h.store->setShowOn(NyroStore::showOnPrimary);
    h.check();
    QCOMPARE(h.controller->activeScreen()->name, leftMonitor.name);
    h.pointAt(QPointF(2400, 5));
    for (int i = 0; i < 10; ++i)
        h.check();
    QCOMPARE(h.controller->activeScreen()->name, leftMonitor.name);
}

void TestHoverState::fullScreenWindowHidesTheNotch_data()
{
    QTest::addColumn<QRectF>("window");
    QTest::addColumn<bool>("showOver");
    QTest::addColumn<bool>("expanded");
    QTest::addColumn<bool>("shown");

    const QRectF onPanelMonitor = leftMonitor.frame, onOther = rightMonitor.frame;
    QTest::newRow("on the panel's monitor") << onPanelMonitor << false << false << false;
    QTest::newRow("on another monitor") << onOther << false << false << true;
    QTest::newRow("shown over it by setting") << onPanelMonitor << true << false << true;
    QTest::newRow("opened over it") << onPanelMonitor << false << true << true;
}

void TestHoverState::fullScreenWindowHidesTheNotch()
{
    QFETCH(QRectF, window);
    QFETCH(bool, showOver);
    QFETCH(bool, expanded);
    QFETCH(bool, shown);

    NyroTestPlatform env;
    auto screens = std::make_shared<FakeScreens>();
    screens->setScreens({leftMonitor, rightMonitor});
    screens->setPointer(QPointF(700, 500));
    NyroPlatform platform = env.platform();
    platform.screens = screens;
    NyroStore store(platform);
    store.routineTimer()->stop();
    store.setShowOverFullScreen(showOver);
    NyroWindowController controller(&store);
    controller.hoverTimer()->stop();
    if (expanded)
        controller.setExpanded(true);

    screens->setFullScreenWindow(window);
    QCOMPARE(controller.panel()->isVisible(), shown);
    // Hidden, the notch zone does not open the preview under the full-screen program.
    screens->setPointer(QPointF(756, 2));
    for (int i = 0; i < 5; ++i) {
        env.clock->advance(0.065);
        controller.checkMouse();
    }
    QCOMPARE(controller.panel()->isVisible(), shown);
    QCOMPARE(store.preview(), shown && !expanded);

    // The program leaves full screen: the notch is back.
    screens->setFullScreenWindow(std::nullopt);
    controller.checkMouse();
    QVERIFY(controller.panel()->isVisible());
}

void TestHoverState::topBarPushesTheNotchDown_data()
{
    QTest::addColumn<double>("barHeight");
    QTest::addColumn<bool>("overBar");
    QTest::addColumn<int>("top");

    QTest::newRow("below the bar") << 32.0 << false << 32;
    QTest::newRow("over the bar by setting") << 32.0 << true << 0;
    QTest::newRow("no bar") << 0.0 << false << 0;
    QTest::newRow("a work area as tall as the screen is no bar") << 982.0 << false << 0;
}

void TestHoverState::topBarPushesTheNotchDown()
{
    QFETCH(double, barHeight);
    QFETCH(bool, overBar);
    QFETCH(int, top);

    NyroTestPlatform env;
    auto screens = std::make_shared<FakeScreens>();
    NyroScreenInfo screen = leftMonitor;
    screen.topBarHeight = barHeight;
    screens->setScreens({screen});
    screens->setPointer(QPointF(700, 500));
    NyroPlatform platform = env.platform();
    platform.screens = screens;
    NyroStore store(platform);
    store.routineTimer()->stop();
    store.setOverTopBar(overBar);
    NyroWindowController controller(&store);
    controller.hoverTimer()->stop();
    QCOMPARE(controller.panel()->geometry(), collapsedOnLeft.translated(0, top));

    // The setting turned the other way moves the notch at once.
    store.setOverTopBar(!overBar);
    const int other = barHeight > 0 && barHeight < 491 ? (overBar ? int(barHeight) : 0) : 0;
    QCOMPARE(controller.panel()->geometry(), collapsedOnLeft.translated(0, other));
}

void TestHoverState::noScreenAtAll()
{
    PanelHarness h;
    h.pointAt(PanelHarness::atNotch);
    h.check(), h.check(), h.check();
    h.settle();
    const int calls = h.controller->windowCallCount();

    h.screens->setScreens({});
    QVERIFY(!h.controller->activeScreen());
    QCOMPARE(h.controller->panel()->geometry(), previewFrame); // stays where it was
    h.pointAt(PanelHarness::away);
    for (int i = 0; i < 20; ++i)
        h.check();
    QCOMPARE(h.presentation(), int(preview)); // the flags stay as they are
    h.controller->toggle();
    QCOMPARE(h.controller->windowCallCount(), calls + 1); // only the raise
    QCOMPARE(h.controller->panel()->geometry(), previewFrame);

    // A screen coming back places the panel at once.
    h.screens->setScreens({builtIn});
    QCOMPARE(h.controller->panel()->geometry(), expandedFrame);
}

QTEST_MAIN(TestHoverState)
#include "tst_hoverstate.moc"

// Where the platform watches the pointer anyway, the collapsed notch's check rests until something
// could give it work; each row is one such thing.
void TestHoverState::restsWhileThePointerIsWatched_data()
{
    QTest::addColumn<QString>("wakeBy");
    QTest::newRow("the pointer at the notch") << "notch";
    QTest::newRow("the pointer at another monitor's top edge") << "edge";
    QTest::newRow("pinned") << "pinned";
    QTest::newRow("the notch widening") << "width";
    QTest::newRow("the watch ending") << "end";
}

void TestHoverState::restsWhileThePointerIsWatched()
{
    QFETCH(QString, wakeBy);
    PanelHarness h(leftMonitor);
    h.screens->setScreens({leftMonitor, rightMonitor});
    h.store->setShowOn(NyroStore::showOnPointer);
    h.pointAt(QPointF(300, 600));

    // Where the platform cannot watch, the timer keeps polling.
    QTimer *timer = h.controller->hoverTimer();
    timer->start();
    h.check();
    QVERIFY(!h.controller->resting());
    QVERIFY(timer->isActive());

    h.screens->watchable = true;
    h.check();
    QVERIFY(h.controller->resting());
    QVERIFY(!timer->isActive());
    // Moves anywhere else cost no check.
    const int reads = h.screens->pointerReads;
    h.pointAt(QPointF(756, 200));
    h.pointAt(QPointF(2000, 900));
    // Nor does a change the check does not look at (the store reports every change, the player's
    // periodic refresh among them).
    h.store->setSelectedTab(NyroTab::notes);
    QCOMPARE(h.screens->pointerReads, reads);
    QVERIFY(h.controller->resting());
    QVERIFY(!timer->isActive());

    if (wakeBy == "notch") {
        h.pointAt(QPointF(756, 10));
        // Checked at once: the dwell starts now and the preview opens as it always does.
        QVERIFY(h.controller->hoverEnteredAt());
    } else if (wakeBy == "edge") {
        h.pointAt(QPointF(1600, 10));
        QCOMPARE(h.screens->pointerReads, reads + 1);
    } else if (wakeBy == "pinned") {
        h.store->setPinned(true);
    } else if (wakeBy == "width") {
        h.store->setCompactWidth(300);
    } else {
        h.screens->watchable = false;
        h.screens->endWatch();
        QCOMPARE(h.screens->pointerReads, reads + 1);
    }
    QVERIFY(!h.controller->resting());
    QVERIFY(timer->isActive());
    QVERIFY(!h.screens->watching());

    timer->stop();
    for (int i = 0; i < 3; ++i)
        h.check();
    if (wakeBy == "notch" || wakeBy == "pinned")
        QCOMPARE(h.presentation(), int(preview));
    else if (wakeBy == "width")
        QCOMPARE(h.target().width(), 300);
    else if (wakeBy == "edge")
        QCOMPARE(h.controller->activeScreen()->name, rightMonitor.name);
    else
        QCOMPARE(h.presentation(), int(collapsed));
}

// Where the platform hears the pointer leave (Wayland), the open panel's checks rest while the pointer
// stays over it; leaving wakes them and the panel closes after the usual delay, as does a view's change.
void TestHoverState::restsOverTheOpenPanelWhereLeavingIsHeard_data()
{
    QTest::addColumn<QString>("wakeBy");
    QTest::newRow("the pointer leaving") << "leave";
    QTest::newRow("a view expanding the panel") << "expand";
}

void TestHoverState::restsOverTheOpenPanelWhereLeavingIsHeard()
{
    QFETCH(QString, wakeBy);
    PanelHarness h;
    h.screens->leavingHeard = true;
    QTimer *timer = h.controller->hoverTimer();
    h.pointAt(PanelHarness::atNotch);
    for (int i = 0; i < 3; ++i)
        h.check();
    QCOMPARE(h.presentation(), int(preview));
    h.settle();
    timer->start();
    h.pointAt(QPointF(756, 120)); // over the preview, below the notch zone
    h.check();
    QVERIFY(h.controller->resting());
    QVERIFY(!timer->isActive());
    // Moving about over it costs no check.
    const int reads = h.screens->pointerReads;
    h.pointAt(QPointF(500, 100));
    h.pointAt(QPointF(1000, 40));
    QCOMPARE(h.screens->pointerReads, reads);

    if (wakeBy == "leave") {
        h.pointAt(PanelHarness::away);
        QVERIFY(!h.controller->resting());
        QVERIFY(timer->isActive());
        QVERIFY(h.controller->mouseLeftAt());
        timer->stop();
        h.check(0.3);
        QCOMPARE(h.presentation(), int(preview));
        h.check(0.15);
        QCOMPARE(h.presentation(), int(collapsed));
    } else {
        h.store->showTab(NyroTab::shelf);
        QVERIFY(!h.controller->resting());
        timer->stop();
        h.check();
        QCOMPARE(h.controller->lastPresentation(), int(expanded));
        QCOMPARE(h.target().size(), QSize(684, 435));
    }
}

// The areas handed to the watch hold every place where a check of the collapsed notch acts: a check
// anywhere outside them changes nothing, so resting there loses nothing.
void TestHoverState::nothingToDoOutsideTheWatchedAreas_data()
{
    QTest::addColumn<QList<NyroScreenInfo>>("screens");
    QTest::addColumn<QString>("showOn");
    QTest::newRow("notched") << QList<NyroScreenInfo>{builtIn} << "primary";
    QTest::newRow("plain") << QList<NyroScreenInfo>{FakeScreens::plain(builtInFrame)} << "primary";
    QTest::newRow("two monitors, following the pointer")
        << QList<NyroScreenInfo>{leftMonitor, rightMonitor} << NyroStore::showOnPointer;
}

void TestHoverState::nothingToDoOutsideTheWatchedAreas()
{
    QFETCH(QList<NyroScreenInfo>, screens);
    QFETCH(QString, showOn);
    PanelHarness h(screens.first());
    h.screens->setScreens(screens);
    h.store->setShowOn(showOn);
    h.screens->watchable = true;
    h.controller->hoverTimer()->start();
    h.check();
    QVERIFY(h.controller->resting());
    const QList<QRectF> areas = h.screens->watchedAreas;
    h.screens->stopWatchingPointer();
    h.controller->hoverTimer()->stop();

    const QRect before = h.controller->panel()->geometry();
    const int calls = h.controller->windowCallCount();
    int outside = 0;
    for (const NyroScreenInfo &screen : screens) {
        for (double y = screen.frame.top() - 12; y < screen.frame.top() + 90; y += 3) {
            for (double x = screen.frame.left(); x < screen.frame.right(); x += 5) {
                const QPointF p(x, y);
                if (std::any_of(areas.begin(), areas.end(), [p](const QRectF &a) { return a.contains(p); }))
                    continue;
                ++outside;
                h.pointAt(p);
                // Two checks: long enough for any dwell that a single one would start.
                h.check();
                h.check(1);
                if (h.controller->hoverEnteredAt() || h.presentation() != collapsed
                    || h.controller->panel()->geometry() != before || h.controller->windowCallCount() != calls)
                    QFAIL(qPrintable(QStringLiteral("a check at %1, %2 acted").arg(x).arg(y)));
            }
        }
    }
    QVERIFY(outside > 1000);
}
