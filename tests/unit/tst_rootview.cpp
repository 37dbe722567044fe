#include "core/NyroLanguage.h"
#include "core/NyroStore.h"
#include "notes/NyroNotesView.h"
#include "NyroTestPlatform.h"
#include "SmallDisk.h"
#include "shell/NyroCollapsedContent.h"
#include "shell/NyroCollapsedView.h"
#include "shell/NyroExpandedView.h"
#include "shell/NyroPanelFooter.h"
#include "shell/NyroPanelHeader.h"
#include "shell/NyroPreviewMusicCard.h"
#include "shell/NyroPreviewView.h"
#include "shell/NyroQuickCard.h"
#include "shell/NyroRootView.h"
#include "shell/NyroTabBar.h"
#include "shell/NyroTabButton.h"
#include "shell/NyroTabContentHost.h"
#include "ui/NyroEqualizer.h"
#include "ui/NyroIconButton.h"
#include "ui/NyroPalette.h"
#include "ui/NyroSurfaceButton.h"
#include "ui/NyroTextLabel.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

using Kind = NyroWingItem::Kind;
// Lets these types be columns of a test table. The declarations must stand outside any namespace
// and before the first addColumn() that uses them.
Q_DECLARE_METATYPE(QList<NotchActivity>)
Q_DECLARE_METATYPE(NyroWingItem::Kind)

namespace {
// A store on a private settings file; the panel is as the user would find it.
struct Rig {
    // Must stay above store, whose initialiser calls env.platform(): members are built in the
    // order of declaration and destroyed in reverse.
    NyroTestPlatform env;
    NyroStore store{env.platform()};
    Rig()
    {
        // Later comparisons count on both settings: the dark palette for colours and English for
        // texts. A test that needs another language sets it afterwards.
        store.setAppearance(QStringLiteral("Dark"));
        store.setLanguageSelection(QStringLiteral("en"));
    }
};
} // namespace

class TestRootView : public QObject {
    Q_OBJECT
private slots:
    void collapsedContent_data();
    void collapsedContent();
    void clockText_data();
    void clockText();
    void equalizerBars();
    void equalizerTicksOnlyWhilePlayingAndShown();
    void surfaceFollowsThePresentationFlags();
    void viewsBuiltAheadAreTheOnesShown();
    void clickOnTheNotchOpensThePreview();
    void pinAndMinimize();
    void tabSwitch();
    void tabSwitchesFasterThanTheirFades();
    void tabSwitchDrawsEachViewInAPassOfItsOwn();
    void restingPanelDrawsEveryOtherTabOnce();
    void keyboardAndScreenReaders();
    void tabRowKeepsTheChosenTabInView_data();
    void tabRowKeepsTheChosenTabInView();
    void tabRowFitsEveryLanguage_data();
    void tabRowFitsEveryLanguage();
    void tabStatesReadApart_data();
    void tabStatesReadApart();
    void appearanceAndDirectionReachTheWholeTree();
    void previewCards();
    void previewMusicCardWithoutTrack();
    void previewPin();
    void footerNamesWhatIsGoingOn();
    void footerSaysWhenChangesCannotBeSaved();
    void headerDate_data();
    void headerDate();
    void headerDateFollowsTheClockPastMidnight();
};

void TestRootView::collapsedContent_data()
{
    QTest::addColumn<bool>("notched");
    QTest::addColumn<QList<NotchActivity>>("activities");
    QTest::addColumn<NyroWingItem::Kind>("left");
    QTest::addColumn<QString>("leftLabel");
    QTest::addColumn<NyroWingItem::Kind>("right");
    QTest::addColumn<QString>("rightLabel");

    using A = NotchActivity;
    // With a notch and nothing to tell, both wings stay empty; without one, the row below puts the
    // brand on the left.
    QTest::newRow("notch, nothing going on") << true << QList<A>{} << Kind::empty << "" << Kind::empty << "";
    QTest::newRow("no notch, nothing going on")
        << false << QList<A>{} << Kind::brand << "DALMEROT NYRO" << Kind::empty << "";
    QTest::newRow("notch, music and a download")
        << true << QList<A>{A::music(), A::downloads(1)} << Kind::activity << "Playing" << Kind::activity << "1 downloading";
    // Music alone also takes the right wing: with a notch as equalizer and track title, without
    // one as the bare equalizer. A single activity of another kind, like the shelf below, leaves
    // the right wing empty.
    QTest::newRow("notch, music alone")
        << true << QList<A>{A::music()} << Kind::activity << "Playing" << Kind::equalizerTitle << "Track";
    QTest::newRow("no notch, music alone")
        << false << QList<A>{A::music()} << Kind::activity << "Playing" << Kind::equalizer << "";
    QTest::newRow("notch, shelf alone") << true << QList<A>{A::shelf(3)} << Kind::activity << "3 files" << Kind::empty << "";
    // Only the first two of three are shown.
    QTest::newRow("three activities")
        << false << QList<A>{A::focus(), A::tasks(2), A::calendar(1)} << Kind::activity << "12:34" << Kind::activity
        << "2 to-dos";
    QTest::newRow("calendar soon") << true << QList<A>{A::calendar(2), A::shelf(1)} << Kind::activity << "2 soon"
                                   << Kind::activity << "1 file";
}

void TestRootView::collapsedContent()
{
    QFETCH(bool, notched);
    QFETCH(QList<NotchActivity>, activities);
    // 754 seconds are 12 × 60 + 34, which the focus row expects as "12:34". "Track" should turn up
    // only in the row of a notch with music alone.
    const auto c = NyroCollapsedContent::make(notched, activities, true, QStringLiteral("Track"), 754);
    // QTEST compares with the named column of the current row, so the expected values need no
    // QFETCH.
    QTEST(c.left.kind, "left");
    QTEST(c.left.label, "leftLabel");
    QTEST(c.right.kind, "right");
    QTEST(c.right.label, "rightLabel");
}

void TestRootView::clockText_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("12:34") << 754 << "12:34";
    QTest::newRow("00:05") << 5 << "00:05";
    // There is no hours part: 5400 / 60 gives 90 minutes, and they are written out as they are.
    QTest::newRow("minutes not capped") << 5400 << "90:00";
    QTest::newRow("00:59") << 59 << "00:59";
    QTest::newRow("never negative") << -3 << "00:00";
}

void TestRootView::clockText()
{
    QFETCH(int, seconds);
    QTEST(NyroCollapsedContent::minutesSeconds(seconds), "text");
}

void TestRootView::equalizerBars()
{
    using E = NyroEqualizer;
    const std::array<double, 4> rest = {3, 3, 3, 3};
    // With either flag off, or at time zero, the four bars stand at the rest height of 3, however
    // far the time has run.
    QCOMPARE(E::barHeights(false, true, 5.0), rest);
    QCOMPARE(E::barHeights(true, false, 5.0), rest);
    QCOMPARE(E::barHeights(true, true, 0.0), rest);
    // Bar i reaches its peak one leg (0.32 + 0.06·i s) after its delay (0.1·i s), then swings back.
    for (int i = 0; i < 4; ++i) {
        // For bar 2 the delay is 0.2 s and the leg 0.44 s: the peak comes at 0.64 s and the bar is
        // back at rest at 1.08 s. QCOMPARE allows for rounding in doubles, so the sums need not be
        // exact.
        const double peakAt = 0.1 * i + 0.32 + 0.06 * i;
        QCOMPARE(E::barHeights(true, true, peakAt)[i], E::peakHeights[i]);
        QCOMPARE(E::barHeights(true, true, peakAt + 0.32 + 0.06 * i)[i], 3.0);
    }
}

void TestRootView::equalizerTicksOnlyWhilePlayingAndShown()
{
    NyroEqualizer eq;
    eq.show();
    QVERIFY(!eq.isTicking());
    eq.setPlaying(true);
    QVERIFY(eq.isTicking());
    // Hiding stops the ticking but leaves the playing state alone, so showing the equalizer again
    // starts it without another setPlaying().
    eq.hide();
    QVERIFY(!eq.isTicking());
    eq.show();
    QVERIFY(eq.isTicking());
    eq.setPlaying(false);
    QVERIFY(!eq.isTicking());
}

void TestRootView::surfaceFollowsThePresentationFlags()
{
    Rig rig;
    NyroRootView root(&rig.store);
    root.resize(1000, 500);
    root.show();
    QCOMPARE(root.currentSurface(), static_cast<QWidget *>(root.collapsedView()));
    QCOMPARE(root.collapsedView()->geometry(), QRect((1000 - 240) / 2, 0, 240, 40));

    rig.store.showPreview();
    QTRY_COMPARE(root.presentation(), NyroRootView::Presentation::preview);
    QVERIFY(root.previewView());
    QCOMPARE(root.previewView()->geometry(), QRect(90, 0, 820, 165));
    QTRY_VERIFY(!root.isTransitioning());
    QVERIFY(root.collapsedView()->isHidden());

    // Opening a tab clears the preview before it expands; the panel goes straight to the tab and never
    // shows the notch on the way.
    QTRY_VERIFY(!root.isTransitioning());
    struct ShowCounter : QObject {
        int shown = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            shown += e->type() == QEvent::Show;
            return false;
        }
    } notch;
    root.collapsedView()->installEventFilter(&notch);
    rig.store.showTab(NyroTab::shelf);
    QTRY_COMPARE(root.presentation(), NyroRootView::Presentation::expanded);
    QCOMPARE(root.expandedView()->size(), QSize(684, 435));
    QTRY_VERIFY(!root.isTransitioning());
    QTRY_VERIFY(!root.previewView()); // the preview lives only while shown
    QCOMPARE(notch.shown, 0);
    root.collapsedView()->removeEventFilter(&notch);

    rig.store.dismissPanel();
    QTRY_VERIFY(!root.isTransitioning());
    QCOMPARE(root.currentSurface(), static_cast<QWidget *>(root.collapsedView()));
    QTRY_VERIFY(!root.expandedView());
}

void TestRootView::viewsBuiltAheadAreTheOnesShown()
{
    Rig rig;
    NyroRootView root(&rig.store);
    root.resize(1000, 500);
    root.show();
    // At rest only the preview waits: the expanded panel is not held while the notch rests.
    QTRY_VERIFY(root.readyPreview());
    QTest::qWait(NyroRootView::buildAheadDelayMs + 300);
    QVERIFY(!root.readyExpanded());
    QPointer<NyroPreviewView> preview = root.readyPreview();
    QVERIFY(preview->isHidden());

    // What changed after it was built shows as it is now.
    rig.store.setPinned(true);
    rig.store.showPreview();
    QTRY_COMPARE(root.previewView(), preview.data());
    QVERIFY(!root.readyPreview());
    QCOMPARE(preview->geometry(), QRect(90, 0, 820, 165));
    QCOMPARE(preview->pinButton()->toolTip(), QStringLiteral("Unpin NYRO"));
    QTRY_VERIFY(preview->isVisible());

    // Once the preview rests, the expanded panel waits for the next step.
    QTRY_VERIFY(root.readyExpanded());
    QPointer<NyroExpandedView> expanded = root.readyExpanded();
    QVERIFY(expanded->isHidden());
    rig.store.showTab(NyroTab::shelf);
    QTRY_COMPARE(root.expandedView(), expanded.data());
    QTRY_VERIFY(expanded->isVisible());
    QTRY_VERIFY(!preview); // used once, then dropped
    QVERIFY(expanded->header()->pinButton()->active());

    // Nothing is built while the panel is open; once the notch rests again, a fresh preview waits.
    QTest::qWait(NyroRootView::buildAheadDelayMs + 300);
    QVERIFY(!root.readyPreview());
    rig.store.setPinned(false);
    rig.store.dismissPanel();
    QTRY_VERIFY(!expanded);
    QTRY_VERIFY(root.readyPreview());
    QVERIFY(root.readyPreview()->isHidden());

    // A preview closed without expanding lets go of the expanded panel it had built ahead.
    rig.store.showPreview();
    QTRY_VERIFY(root.readyExpanded());
    expanded = root.readyExpanded();
    rig.store.dismissPanel();
    QTRY_VERIFY(!expanded);
    QTRY_VERIFY(root.readyPreview());
    QTest::qWait(NyroRootView::buildAheadDelayMs + 300);
    QVERIFY(!root.readyExpanded());
}

void TestRootView::clickOnTheNotchOpensThePreview()
{
    Rig rig;
    NyroRootView root(&rig.store);
    // The root is exactly as large as the notch, so the notch fills it and its bottom corners are
    // those of the window.
    root.resize(240, 40);
    root.show();
    NyroCollapsedView *notch = root.collapsedView();
    // The bottom corners are outside the notch's shape: no preview.
    QTest::mouseClick(notch, Qt::LeftButton, {}, QPoint(0, 39));
    // mouseClick() delivers straight to the notch, so the notch itself has to turn down a point
    // inside its rectangle but outside its shape.
    QVERIFY(!rig.store.preview());
    QTest::mouseClick(notch, Qt::LeftButton, {}, QPoint(120, 20));
    QVERIFY(rig.store.preview());
}

void TestRootView::pinAndMinimize()
{
    Rig rig;
    // The tab is opened before the root view exists, so the root starts out expanded and
    // expandedView() can be used without waiting.
    rig.store.showTab(NyroTab::media);
    NyroRootView root(&rig.store);
    root.resize(684, 435);
    root.show();
    NyroIconButton *pin = root.expandedView()->header()->pinButton();
    QCOMPARE(pin->symbol(), QStringLiteral("pin"));
    QVERIFY(!pin->active());
    QTest::mouseClick(pin, Qt::LeftButton);
    // The click goes to the store, and the button takes its symbol and active state from there.
    // Checking both sides covers the way there and back.
    QVERIFY(rig.store.pinned());
    QCOMPARE(pin->symbol(), QStringLiteral("pin.fill"));
    QVERIFY(pin->active());

    QTest::mouseClick(root.expandedView()->header()->minimizeButton(), Qt::LeftButton);
    // Minimizing takes the pin off as well, and goes past the preview straight to the notch.
    QVERIFY(!rig.store.pinned());
    QVERIFY(!rig.store.expanded());
    QVERIFY(!rig.store.preview());
}

void TestRootView::tabSwitch()
{
    Rig rig;
    rig.store.setLanguageSelection(QStringLiteral("ar"));
    rig.store.showTab(NyroTab::media);
    NyroRootView root(&rig.store);
    root.resize(684, 435);
    root.show();
    NyroExpandedView *panel = root.expandedView();
    NyroTabButton *focus = panel->tabBar()->button(NyroTab::focus);
    NyroTabButton *music = panel->tabBar()->button(NyroTab::media);
    // Too narrow for ten Arabic titles: the chosen tab keeps its title, with the English name as
    // tooltip; the others show their symbols and are named in Arabic by their tooltips.
    QCOMPARE(panel->tabBar()->labels(), NyroTabBar::Labels::chosen);
    QVERIFY(!music->isCompact());
    QCOMPARE(music->toolTip(), QStringLiteral("Music"));
    QVERIFY(focus->isCompact());
    QCOMPARE(focus->toolTip(), NyroLanguage::text(QStringLiteral("Focus")));

    QPointer<QWidget> before = panel->content()->currentView();
    QTest::mouseClick(focus, Qt::LeftButton);
    QCOMPARE(rig.store.selectedTab(), NyroTab::focus);
    QCOMPARE(panel->content()->currentTab(), NyroTab::focus);
    // Both views are on screen while they cross-fade, then the old one is gone.
    QVERIFY(before);
    // One tab is chosen at every moment of the fade.
    while (before) {
        int chosen = 0;
        for (NyroTab tab : NyroTabs::allCases)
            chosen += panel->tabBar()->button(tab)->selection() > 0;
        QCOMPARE(chosen, 1);
        QCOMPARE(focus->selection(), 1.0);
        QTest::qWait(10);
    }
    QCOMPARE(music->selection(), 0.0);
    QVERIFY(!focus->isCompact());
    QVERIFY(music->isCompact());
    QCOMPARE(focus->labelColour(), NyroPalette::paleGold()); // dark appearance
}

void TestRootView::tabSwitchesFasterThanTheirFades()
{
    Rig rig;
    rig.store.showTab(NyroTab::media);
    NyroRootView root(&rig.store);
    root.resize(684, 435);
    root.show();
    NyroTabContentHost *content = root.expandedView()->content();
    QPointer<QWidget> first = content->currentView();

    // Two switches before the loop runs: the view of the first is never seen, the second fades in
    // from the view that was on screen.
    rig.store.setSelectedTab(NyroTab::focus);
    // A view is made for the first switch even though the second follows at once. It has to be
    // deleted without having replaced what is on screen.
    QPointer<QWidget> skipped = content->currentView();
    QVERIFY(first->isVisible());
    rig.store.setSelectedTab(NyroTab::calendar);
    QPointer<QWidget> last = content->currentView();
    // The host counts as fading from the moment of the switch, before anything has been drawn.
    QVERIFY(content->isFading());
    QVERIFY(first->isVisible());
    QTRY_VERIFY(!skipped);
    QTRY_VERIFY(!first);
    QTRY_VERIFY(last->isVisible());
    QVERIFY(!content->isFading());

    // Settled before its fade began, a switch shows its view at once.
    rig.store.setSelectedTab(NyroTab::notes);
    QPointer<QWidget> notes = content->currentView();
    // settle() finishes the switch on the spot: the visibility of both views is right in the next
    // two lines without the event loop. Only the deletion of the old view comes later.
    content->settle();
    QVERIFY(notes->isVisible());
    QVERIFY(!last->isVisible());
    QTRY_VERIFY(!last);
    // A leftover or doubled notes view would show up here as a second direct child.
    QCOMPARE(content->findChildren<NyroNotesView *>(Qt::FindDirectChildrenOnly).size(), 1);
}

void TestRootView::tabSwitchDrawsEachViewInAPassOfItsOwn()
{
    Rig rig;
    rig.store.showTab(NyroTab::notes);
    NyroRootView root(&rig.store);
    root.resize(684, 435);
    root.show();
    NyroTabContentHost *content = root.expandedView()->content();
    QPointer<QWidget> notes = content->currentView();
    QVERIFY(QTest::qWaitForWindowExposed(&root));
    // Lets the first drawing of the window finish, so that it is not counted as part of the
    // switch.
    QTest::qWait(50);

    // Counts paint events of one view and all the widgets inside it, as a change may repaint a
    // child alone. While view is null it counts nothing, and it returns false so that the events
    // still reach their widgets.
    struct Paints : QObject {
        QPointer<QWidget> view;
        int count = 0;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Paint && view && watched->isWidgetType()
                && (watched == view || view->isAncestorOf(static_cast<QWidget *>(watched))))
                ++count;
            return false;
        }
    } before, after;
    before.view = notes;
    // Installed on the application, the filters see the paint events of all widgets, including
    // those of a view that does not exist yet.
    qApp->installEventFilter(&before);
    qApp->installEventFilter(&after);
    rig.store.setSelectedTab(NyroTab::focus);
    // The new view is known only after the switch. Nothing is missed in between, as the event loop
    // has not run.
    after.view = content->currentView();
    QVERIFY(after.view && before.view);

    // Pass by pass until the fade runs: the old view is drawn in one, the new one in a later one, and
    // the old one stays on screen until the fade covers it.
    bool oldDrawn = false;
    // Stops when the new view is first drawn. The limit of 200 passes keeps a fade that hangs from
    // hanging the test too.
    for (int pass = 0; pass < 200 && content->isFading() && after.count == 0; ++pass) {
        // Only the old view's count starts afresh in each pass. The new view's count must be 0 on
        // entry, or the loop would have ended, so both numbers belong to the same pass.
        before.count = 0;
        QCoreApplication::processEvents();
        QVERIFY2(!(before.count > 0 && after.count > 0), "both views drawn in one pass");
        // Remembers a draw from any pass, as the count itself is cleared at the start of the next
        // one.
        oldDrawn = oldDrawn || before.count > 0;
        if (after.count == 0)
            QVERIFY(notes && notes->isVisible());
    }
    // Without these two checks the test would also pass if the loop ended before either view was
    // drawn.
    QVERIFY(oldDrawn);
    QVERIFY(after.count > 0);
    QTRY_VERIFY(!notes);
    QTRY_VERIFY(after.view->isVisible());
    qApp->removeEventFilter(&before);
    qApp->removeEventFilter(&after);
}

void TestRootView::restingPanelDrawsEveryOtherTabOnce()
{
    Rig rig;
    rig.store.showTab(NyroTab::notes);
    NyroRootView root(&rig.store);
    root.resize(684, 435);
    NyroTabContentHost *content = root.expandedView()->content();
    // A view is polished when it is first drawn.
    struct Drawn : QObject {
        QStringList views;
        bool eventFilter(QObject *, QEvent *event) override
        {
            // Qt sends ChildPolished to the parent, so a filter on the content host sees each view
            // placed directly in it. The class name is noted, and a repeat stands in the list
            // twice.
            if (event->type() == QEvent::ChildPolished)
                views.append(QString::fromLatin1(static_cast<QChildEvent *>(event)->child()->metaObject()->className()));
            return false;
        }
    } drawn;
    // Has to be in place before show(), or views polished early would be missed.
    content->installEventFilter(&drawn);
    QPointer<QWidget> notes = content->currentView();
    root.show();

    // Every tab but the one on screen, and never the mirror, whose view holds the camera's machinery.
    const QStringList others = {"NyroMusicView", "NyroShelfView",    "NyroClipboardView", "NyroTasksView",
                                "NyroFocusView", "NyroCalendarView", "NyroDownloadsView", "NyroSettingsView"};
    // Drawing ahead takes its time, so the settings view is waited for up to 5 seconds. The 100 ms
    // after it give a wrong second drawing the chance to appear.
    QTRY_VERIFY_WITH_TIMEOUT(drawn.views.contains(QStringLiteral("NyroSettingsView")), 5000);
    QTest::qWait(100);
    for (const QString &view : others)
        QCOMPARE(drawn.views.count(view), 1);
    QVERIFY(!drawn.views.contains(QStringLiteral("NyroMirrorView")));
    // Dropped once drawn: the view on screen is the only one left.
    const auto children = content->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    // The cross-fade widget is a direct child of the host as well, but not a tab's view.
    const auto isView = [](QWidget *w) { return !w->inherits("NyroCrossFade"); };
    QCOMPARE(std::count_if(children.begin(), children.end(), isView), 1);
    QCOMPARE(content->currentView(), notes.data());
    QVERIFY(notes->isVisible());

    // Once is enough: the next panel draws nothing ahead.
    drawn.views.clear();
    rig.store.dismissPanel();
    // The first panel must be gone before the next is opened, so that a new one with a new content
    // host is tested.
    QTRY_VERIFY(!root.expandedView());
    rig.store.showTab(NyroTab::shelf);
    QTRY_VERIFY(root.expandedView() && root.expandedView()->isVisible());
    // Installed only once the panel is visible, so its own first view is not noted and the list
    // should stay empty.
    root.expandedView()->content()->installEventFilter(&drawn);
    QTest::qWait(600);
    QVERIFY2(drawn.views.isEmpty(), qPrintable(drawn.views.join(u' ')));
}

void TestRootView::keyboardAndScreenReaders()
{
    Rig rig;
    rig.store.showTab(NyroTab::media);
    NyroRootView root(&rig.store);
    root.resize(684, 435);
    root.show();
    root.activateWindow();
    // Keyboard focus counts only in the active window; without this wait the checks of hasFocus()
    // below could fail at random.
    QVERIFY(QTest::qWaitForWindowActive(&root));
    NyroExpandedView *panel = root.expandedView();

    // Ctrl+Tab goes one tab on, from media to shelf. The two Page Up presses then go back to media
    // and round to settings, and Alt with a digit picks by position: 6 is focus.
    QTest::keyClick(panel, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(rig.store.selectedTab(), NyroTab::shelf);
    QTest::keyClick(panel, Qt::Key_PageUp, Qt::ControlModifier);
    QTest::keyClick(panel, Qt::Key_PageUp, Qt::ControlModifier); // round to the last tab
    QCOMPARE(rig.store.selectedTab(), NyroTab::settings);
    QTest::keyClick(panel, Qt::Key_6, Qt::AltModifier);
    QCOMPARE(rig.store.selectedTab(), NyroTab::focus);

    // Tab reaches the row of tabs; the arrows move along it without choosing, Enter and Space choose.
    NyroTabButton *reached = nullptr;
    // How many controls lie before the row is left open: Tab is pressed until a tab button has the
    // focus, at most 60 times so that the loop ends if the row can't be reached.
    for (int i = 0; i < 60 && !reached; ++i) {
        QWidget *at = QApplication::focusWidget();
        // The key goes to the widget that has the focus, as Qt moves on from there; the panel gets
        // it only if nothing is focused.
        QTest::keyClick(at ? at : panel, Qt::Key_Tab);
        reached = qobject_cast<NyroTabButton *>(QApplication::focusWidget());
    }
    QVERIFY(reached);
    QTest::keyClick(reached, Qt::Key_Home);
    reached = panel->tabBar()->button(NyroTab::media);
    QVERIFY(reached->hasFocus());
    // Taken while the first tab has the keyboard focus, to be compared with its picture once the
    // focus has moved on.
    const QImage ringed = reached->grab().toImage();
    QTest::keyClick(reached, Qt::Key_Right);
    NyroTabButton *shelf = panel->tabBar()->button(NyroTab::shelf);
    QVERIFY(shelf->hasFocus());
    // The chosen tab is still the one picked with Alt+6, although the keyboard focus now stands on
    // shelf.
    QCOMPARE(rig.store.selectedTab(), NyroTab::focus);
    QVERIFY(reached->grab().toImage() != ringed); // the focus ring went with the keyboard
    QTest::keyClick(shelf, Qt::Key_Return);
    QCOMPARE(rig.store.selectedTab(), NyroTab::shelf);
    QTest::keyClick(shelf, Qt::Key_End);
    QVERIFY(panel->tabBar()->button(NyroTab::settings)->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right); // round to the first
    QVERIFY(reached->hasFocus());
    QTest::keyClick(reached, Qt::Key_Space);
    QCOMPARE(rig.store.selectedTab(), NyroTab::media);
    // Right to left, Left is the next tab in reading order.
    rig.store.setLanguageSelection(QStringLiteral("ar"));
    QTRY_COMPARE(panel->tabBar()->layoutDirection(), Qt::RightToLeft);
    QTest::keyClick(reached, Qt::Key_Left);
    QVERIFY(shelf->hasFocus());
    rig.store.setLanguageSelection(QStringLiteral("en"));

    // Symbol buttons and tabs are named for screen readers in the panel's language.
    NyroIconButton *pin = panel->header()->pinButton();
    QVERIFY(!pin->accessibleName().isEmpty());
    QCOMPARE(pin->accessibleName(), pin->toolTip());
    rig.store.setLanguageSelection(QStringLiteral("fr"));
    QTRY_COMPARE(panel->tabBar()->button(NyroTab::focus)->accessibleName(), QStringLiteral("Concentration"));
    // The line before has waited for French to arrive, so name and tooltip can be compared without
    // another wait.
    QCOMPARE(pin->accessibleName(), pin->toolTip());
}

// Ten tabs do not fit the panel: the row shows that it goes on, and brings the chosen tab into view in
// either writing direction (Qt's own ensureWidgetVisible counts a mirrored row from the wrong end).
void TestRootView::tabRowKeepsTheChosenTabInView_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << "en";
    QTest::newRow("Arabic") << "ar";
    QTest::newRow("Urdu") << "ur";
}

void TestRootView::tabRowKeepsTheChosenTabInView()
{
    QFETCH(QString, language);
    Rig rig;
    rig.store.setLanguageSelection(language);
    rig.store.showTab(NyroTab::settings); // as the preview's "More" and the tray's "Settings…" do
    NyroRootView root(&rig.store);
    root.resize(684, 435);
    root.show();
    root.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&root));
    NyroTabBar *bar = root.expandedView()->tabBar();
    // All ten fit the panel; a row too narrow for ten symbols scrolls.
    bar->setFixedWidth(300);
    const bool rtl = language != QLatin1String("en");
    QTRY_COMPARE(bar->labels(), NyroTabBar::Labels::none);
    QTRY_VERIFY(bar->isShown(NyroTab::settings));
    QVERIFY(!bar->isShown(NyroTab::media));
    // The hidden tabs lie towards the start of the reading direction.
    QCOMPARE(bar->continuesLeft(), !rtl);
    QCOMPARE(bar->continuesRight(), rtl);

    QTest::keyClick(root.expandedView(), Qt::Key_1, Qt::AltModifier);
    QCOMPARE(rig.store.selectedTab(), NyroTab::media);
    QTRY_VERIFY(bar->isShown(NyroTab::media));
    QCOMPARE(bar->continuesLeft(), rtl);
    QCOMPARE(bar->continuesRight(), !rtl);

    // The chevron's page goes towards the hidden tabs.
    bar->page(rtl ? -1 : 1);
    QVERIFY(!bar->isShown(NyroTab::media));

    // With the keyboard ring in the row, a shortcut takes it along: one tab looks chosen, not two.
    bar->button(NyroTab::shelf)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(root.expandedView(), Qt::Key_7, Qt::AltModifier);
    QCOMPARE(rig.store.selectedTab(), NyroTab::calendar);
    QVERIFY(bar->button(NyroTab::calendar)->hasFocus());
    QTRY_VERIFY(bar->isShown(NyroTab::calendar));
}

// No two controls of the row drawn over each other, at the panel's width and narrower, in every
// language; every tab shown whole at the panel's width and reachable at any width.
void TestRootView::tabRowFitsEveryLanguage_data()
{
    QTest::addColumn<QString>("language");
    for (const QString &code : NyroLanguage::codes())
        QTest::newRow(qPrintable(code)) << code;
}

void TestRootView::tabRowFitsEveryLanguage()
{
    QFETCH(QString, language);
    Rig rig;
    rig.store.setLanguageSelection(language);
    rig.store.showTab(NyroTab::media);
    QWidget window;
    window.setLayoutDirection(NyroLanguage::isRightToLeft(language) ? Qt::RightToLeft : Qt::LeftToRight);
    auto *bar = new NyroTabBar(&rig.store, &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (int width : {684, 640, 560, 480, 420, 360, 300}) {
        window.resize(width, bar->height());
        bar->setGeometry(0, 0, width, bar->height());
        QApplication::processEvents();
        QApplication::processEvents();
        for (NyroTab chosen : {NyroTab::media, NyroTab::settings, NyroTab::calendar}) {
            rig.store.setSelectedTab(chosen);
            QApplication::processEvents();
            QApplication::processEvents();
            QTRY_VERIFY2(bar->isShown(chosen), qPrintable(QStringLiteral("%1 px").arg(width)));
            // What a person sees of each control, in the bar's coordinates.
            QList<QPair<QString, QRect>> seen;
            const QWidget *viewport = bar->button(NyroTab::media)->parentWidget()->parentWidget();
            const QRect view(viewport->mapTo(bar, QPoint(0, 0)), viewport->size());
            for (NyroTab tab : NyroTabs::allCases) {
                const NyroTabButton *b = bar->button(tab);
                const QRect r = QRect(b->mapTo(bar, QPoint(0, 0)), b->size()).intersected(view);
                if (!r.isEmpty())
                    seen.append({NyroTabs::rawValue(tab), r});
            }
            for (const QWidget *edge : {bar->leftEdge(), bar->rightEdge()}) {
                if (edge->isVisible())
                    seen.append({QStringLiteral("chevron"), edge->geometry()});
            }
            for (qsizetype i = 0; i < seen.size(); ++i) {
                QVERIFY2(QRect(bar->rect()).contains(seen[i].second), qPrintable(seen[i].first));
                for (qsizetype j = i + 1; j < seen.size(); ++j)
                    QVERIFY2(!seen[i].second.intersects(seen[j].second),
                             qPrintable(QStringLiteral("%1 over %2 at %3 px")
                                            .arg(seen[i].first, seen[j].first).arg(width)));
            }
            if (width == 684) {
                for (NyroTab tab : NyroTabs::allCases)
                    QVERIFY2(bar->isShown(tab), qPrintable(NyroTabs::rawValue(tab)));
                QVERIFY(!bar->leftEdge()->isVisible() && !bar->rightEdge()->isVisible());
            }
            // A title that gives way leaves its name to the tooltip.
            for (NyroTab tab : NyroTabs::allCases) {
                const NyroTabButton *b = bar->button(tab);
                QVERIFY(!b->toolTip().isEmpty());
                if (b->isCompact())
                    QCOMPARE(b->toolTip(), NyroLanguage::text(NyroTabs::rawValue(tab)));
            }
        }
    }
}

// The chosen tab stands apart from the others in both appearances; the keyboard's ring on another tab
// marks it less than the choice does, and the pointer over a tab and a press on it show.
void TestRootView::tabStatesReadApart_data()
{
    QTest::addColumn<QString>("appearance");
    QTest::newRow("dark") << "Dark";
    QTest::newRow("light") << "Light";
}

void TestRootView::tabStatesReadApart()
{
    QFETCH(QString, appearance);
    Rig rig;
    rig.store.setAppearance(appearance);
    QWidget window;
    window.setPalette(NyroPalette::qtPalette(rig.store.isLight()));
    NyroTabButton tab(NyroTab::shelf, &window);
    tab.setGeometry(QRect(QPoint(40, 40), tab.sizeHint()));
    window.resize(300, 120);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::mouseMove(&window, QPoint(250, 110)); // the pointer away from the tab
    QWidget elsewhere(&window); // and the keyboard
    elsewhere.setGeometry(0, 0, 10, 10);
    elsewhere.show();
    elsewhere.setFocusPolicy(Qt::StrongFocus);
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    elsewhere.setFocus();
    QTRY_VERIFY(!tab.hasFocus());
    const auto picture = [&tab] {
        QImage image(tab.size(), QImage::Format_ARGB32_Premultiplied);
        // The panel's glass behind, as near as a flat colour comes.
        image.fill(NyroPalette::qtPalette(NyroPalette::isLight(&tab)).color(QPalette::Window));
        tab.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    // How far two pictures lie apart, summed over the pixels.
    const auto distance = [](const QImage &a, const QImage &b) {
        double sum = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
                sum += qAbs(p.redF() - q.redF()) + qAbs(p.greenF() - q.greenF()) + qAbs(p.blueF() - q.blueF());
            }
        }
        return sum;
    };
    const QImage plain = picture();
    tab.setSelection(1);
    const QImage chosen = picture();
    tab.setSelection(0);
    tab.setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(tab.hasFocus());
    const QImage focused = picture();
    elsewhere.setFocus();
    tab.setDown(true);
    const QImage pressed = picture();
    tab.setDown(false);

    // The choice fills the tab; the ring only circles it, leaving the fill as it was.
    const QPoint fill(tab.width() / 2, 5);
    const auto apart = [fill](const QImage &a, const QImage &b) {
        const QColor p = a.pixelColor(fill), q = b.pixelColor(fill);
        return qAbs(p.redF() - q.redF()) + qAbs(p.greenF() - q.greenF()) + qAbs(p.blueF() - q.blueF());
    };
    QVERIFY2(apart(plain, chosen) > 0.08, qPrintable(QString::number(apart(plain, chosen))));
    QVERIFY(apart(plain, focused) < 0.01);
    QVERIFY(distance(plain, focused) > 0);
    QVERIFY(apart(plain, pressed) > 0.02);
}

void TestRootView::appearanceAndDirectionReachTheWholeTree()
{
    Rig rig;
    rig.store.showTab(NyroTab::media);
    NyroRootView root(&rig.store);
    root.show();
    // A button several levels down stands for the whole tree: it is given nothing itself, so what
    // it reports has come down from the root.
    QWidget *deep = root.expandedView()->header()->pinButton();
    QVERIFY(!NyroPalette::isLight(deep));
    QCOMPARE(deep->layoutDirection(), Qt::LeftToRight);

    rig.store.setAppearance(QStringLiteral("Light"));
    // Compared without waiting: appearance, direction and locale must have reached the button when
    // the setter returns.
    QVERIFY(NyroPalette::isLight(deep));
    rig.store.setLanguageSelection(QStringLiteral("ur"));
    QCOMPARE(deep->layoutDirection(), Qt::RightToLeft);
    QCOMPARE(deep->locale().language(), QLocale::Urdu);
    // French after Urdu shows that the direction is turned back as well, not only switched to
    // right to left.
    rig.store.setLanguageSelection(QStringLiteral("fr"));
    QCOMPARE(deep->layoutDirection(), Qt::LeftToRight);
}

void TestRootView::previewCards()
{
    Rig rig;
    // The preview stands alone, without a root view, so what the cards show comes from the store
    // directly.
    NyroPreviewView preview(&rig.store);
    QCOMPARE(preview.size(), QSize(820, 165));
    QCOMPARE(preview.focusCard()->heading(), QStringLiteral("FOCUS"));
    rig.store.setSecondsRemaining(5400);
    QCOMPARE(preview.focusCard()->value(), QStringLiteral("90:00"));
    rig.store.setIsTimerRunning(true);
    QCOMPARE(preview.focusCard()->heading(), QStringLiteral("FOCUSING"));
    QCOMPARE(preview.shelfCard()->value(), QStringLiteral("0 files"));
    QCOMPARE(preview.calendarCard()->caption(), QStringLiteral("0 upcoming"));
    // The day is the one the header shows, from the same clock.
    QCOMPARE(preview.calendarCard()->value(),
             NyroPreviewView::calendarValue(rig.store.now().toLocalTime().date(), NyroLanguage::currentLocale()));
    // Keeps the comparison above meaningful: if the test's clock stood on today's date, a card
    // reading the system clock would pass as well.
    QVERIFY(rig.store.now().toLocalTime().date() != QDate::currentDate());

    // Each card and link opens its tab.
    const QList<QPair<QAbstractButton *, NyroTab>> targets = {
        {preview.focusCard(), NyroTab::focus},     {preview.shelfCard(), NyroTab::shelf},
        {preview.calendarCard(), NyroTab::calendar}, {preview.links().at(0), NyroTab::media},
        {preview.links().at(2), NyroTab::notes},   {preview.links().at(5), NyroTab::settings}};
    for (const auto &[button, tab] : targets) {
        // Sets the preview flag again for each target, so finding it cleared afterwards is the
        // work of this click.
        rig.store.showPreview();
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(rig.store.selectedTab(), tab);
        QVERIFY(rig.store.expanded());
        QVERIFY(!rig.store.preview());
    }
    QCOMPARE(preview.links().at(3)->toolTip(), QStringLiteral("Open To-dos"));
    QTest::mouseClick(preview.closeButton(), Qt::LeftButton);
    // The last click in the loop left the panel expanded, so it is the close button that has ended
    // this.
    QVERIFY(!rig.store.expanded());
}

void TestRootView::previewMusicCardWithoutTrack()
{
    Rig rig;
    // Starts on another tab, so that media being selected at the end can only come from the click
    // on the title.
    rig.store.setSelectedTab(NyroTab::settings);
    NyroPreviewView preview(&rig.store);
    NyroPreviewMusicCard *card = preview.musicCard();
    QCOMPARE(card->shownTitle(), QStringLiteral("Your music"));
    QCOMPARE(card->shownArtist(), QStringLiteral("Spotify & other players")); // the English table's wording
    QCOMPARE(card->playPauseSymbol(), QStringLiteral("play.fill"));

    rig.store.showPreview();
    QTest::mouseClick(card->playPauseButton(), Qt::LeftButton);
    QVERIFY(rig.store.preview()); // transport opens nothing
    QTest::mouseClick(card->titleButton(), Qt::LeftButton);
    QCOMPARE(rig.store.selectedTab(), NyroTab::media);
    QVERIFY(rig.store.expanded());
}

void TestRootView::previewPin()
{
    Rig rig;
    NyroPreviewView preview(&rig.store);
    // The tooltip says what the next click will do, not the present state, so it changes with each
    // click.
    QCOMPARE(preview.pinButton()->toolTip(), QStringLiteral("Keep NYRO open"));
    QTest::mouseClick(preview.pinButton(), Qt::LeftButton);
    QVERIFY(rig.store.pinned());
    QCOMPARE(preview.pinButton()->toolTip(), QStringLiteral("Unpin NYRO"));
    QTest::mouseClick(preview.pinButton(), Qt::LeftButton);
    QVERIFY(!rig.store.pinned());
}

// A full disk: the panel says the to-do is not saved (the file keeps the one before it), and says so
// again once there is room and the newest state is written.
void TestRootView::footerSaysWhenChangesCannotBeSaved()
{
    SmallDisk disk;
    SKIP_UNLESS_MOUNTED(disk);
    NyroTestPlatform env;
    const QString path = disk.filePath(QStringLiteral("nyro/defaults.json"));
    auto defaults = std::make_shared<NyroJsonDefaults>(path);
    defaults->setRetryMs(100);
    env.defaults = defaults;
    NyroStore store(env.platform());
    store.setLanguageSelection(QStringLiteral("en"));
    NyroPanelFooter footer(&store);
    store.addTask(QStringLiteral("Call Ada"));
    QVERIFY(defaults->sync());
    QCOMPARE(footer.statusText(), QStringLiteral("Ready"));

    disk.fill();
    store.addTask(QStringLiteral("Book the train"));
    QTRY_COMPARE(footer.statusText(), QStringLiteral("Your changes can't be saved: the disk may be full. Nyro keeps trying."));
    QCOMPARE(NyroJsonDefaults(path).data(NyroStore::tasksKey)->count("title"), 1);

    disk.makeRoom();
    QTRY_COMPARE(footer.statusText(), QStringLiteral("Your changes are saved again."));
    QCOMPARE(NyroJsonDefaults(path).data(NyroStore::tasksKey)->count("title"), 2);
}

void TestRootView::footerNamesWhatIsGoingOn()
{
    Rig rig;
    NyroPanelFooter footer(&rig.store);
    QCOMPARE(footer.statusText(), QStringLiteral("Ready"));
    rig.store.setFiles({NyroFile{QUuid::createUuid(), QStringLiteral("/tmp/a.pdf")}});
    // One file takes the singular, and the shelf is named only while nothing more pressing goes
    // on.
    QCOMPARE(footer.statusText(), QStringLiteral("1 file on the shelf"));
    const QDateTime now = rig.store.now();
    rig.store.setDownloads({NyroDownload{QStringLiteral("/tmp/a.iso.part"), QStringLiteral("a.iso.part"), now, true},
                            NyroDownload{QStringLiteral("/tmp/b.iso.part"), QStringLiteral("b.iso.part"), now, true},
                            NyroDownload{QStringLiteral("/tmp/c.pdf"), QStringLiteral("c.pdf"), now, false}});
    // The third download is marked as finished, hence 2. The file is still on the shelf, so
    // downloads come before it.
    QCOMPARE(footer.statusText(), QStringLiteral("2 downloading")); // only those in progress count
    rig.store.setIsTimerRunning(true);
    // The running timer in turn comes before the downloads. statusKey() gives the English key
    // whatever the language, while statusText() gives the translation.
    QCOMPARE(footer.statusKey(), QStringLiteral("Focus session running"));
    rig.store.setIsTimerRunning(false);
    rig.store.setLanguageSelection(QStringLiteral("fr"));
    QEvent change(QEvent::LanguageChange);
    // The footer has no root view above it to pass on a change of language, so the event is sent
    // by hand. sendEvent() returns after delivery, which is why the event can live on the stack.
    QCoreApplication::sendEvent(&footer, &change);
    QCOMPARE(footer.statusText(), QStringLiteral("2 en cours"));
    rig.store.setDownloads({});
    rig.store.setFiles({});
    // With downloads and files cleared and the timer off, nothing is left to name. The key is
    // compared because the language is French by now.
    QCOMPARE(footer.statusKey(), QStringLiteral("Ready"));
}

void TestRootView::headerDate_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    // The rows share one day; order of the parts, wording and digits are up to the locale alone.
    QTest::newRow("month first") << "en_US" << "Tuesday, Mar 4";
    QTest::newRow("day first") << "fr" << "mardi 4 mars";
    QTest::newRow("year first") << "zh_CN" << "3月4日 星期二";
    QTest::newRow("own digits") << "ar" << "الثلاثاء ٤ مارس";
}

void TestRootView::headerDate()
{
    QFETCH(QString, locale);
    QTEST(NyroPanelHeader::dateText(QDate(2025, 3, 4), QLocale(locale)), "text");
}

// A panel left open over midnight used to show yesterday until it was hidden and shown again.
void TestRootView::headerDateFollowsTheClockPastMidnight()
{
    Rig rig;
    const QDate day(2026, 3, 2);
    // 300 ms before midnight in local time, because the header shows the local day.
    rig.env.clock->set(QDateTime(day, QTime(23, 59, 59, 700), Qt::LocalTime));
    NyroPanelHeader header(&rig.store);
    header.show();
    // Takes the date to be the last text label in the header; another label added after it would
    // be picked up here instead.
    auto *date = header.findChildren<NyroTextLabel *>().last();
    QCOMPARE(date->shownText(), NyroPanelHeader::dateText(day, header.locale()));

    // Only the clock is moved and nothing on the header is called, so it has to notice the new day
    // by itself within the 3 seconds allowed.
    rig.env.clock->set(QDateTime(day.addDays(1), QTime(0, 0, 1), Qt::LocalTime));
    QTRY_COMPARE_WITH_TIMEOUT(date->shownText(), NyroPanelHeader::dateText(day.addDays(1), header.locale()), 3000);
}

QTEST_MAIN(TestRootView)
#include "tst_rootview.moc"
