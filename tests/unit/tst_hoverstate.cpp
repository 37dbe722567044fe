#include "panel/NyroPanel.h"
#include "PanelHarness.h"
#include "ui/NyroPanelMotion.h"

#include <QSignalSpy>
#include <QMenu>
#include <QTest>

using namespace NyroPanelGeometry;

Q_DECLARE_METATYPE(std::optional<NyroScreenInfo>)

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
    void showSettingsOpensOnSettings();
    void screensComeAndGo();
    void noScreenAtAll();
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

void TestHoverState::showSettingsOpensOnSettings()
{
    PanelHarness h;
    h.controller->showSettings();
    QCOMPARE(h.store->selectedTab(), NyroTab::settings);
    QVERIFY(h.store->expanded() && !h.store->preview());
    QCOMPARE(h.target(), expandedFrame);
    QCOMPARE(h.controller->detailOpenedAt(), h.env.clock->now());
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
