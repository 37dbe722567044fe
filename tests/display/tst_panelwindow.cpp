// The panel on a real X server: placement, hover with the real pointer, keyboard on click, and a
// real file drag from another X client.
#include "CompositingManagerStandIn.h"
#include "core/NyroStore.h"
#include "NyroTestPlatform.h"
#include "panel/NyroFileDropHostingView.h"
#include "panel/NyroPanel.h"
#include "panel/NyroWindowController.h"
#include "platform/linux/display/NyroQtScreens.h"
#include "platform/linux/system/NyroSystemClock.h"
#include "platform/linux/x11/NyroXcbLiveArea.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <optional>

namespace {

// The three frames hang from the top edge and share the centre of a 1512 pixel wide screen: 636 +
// 240/2, 346 + 820/2 and 414 + 684/2 all give 756. On another screen size they would not fit.
const QRect collapsedFrame(636, 0, 240, 40);
const QRect previewFrame(346, 0, 820, 165);
const QRect expandedFrame(414, 0, 684, 435);

// A failed QCOMPARE leaves just this helper; the test is marked as failed, but the calling
// function runs on.
void xdotool(const QStringList &args)
{
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), args), 0);
}

void movePointer(int x, int y)
{
    xdotool({"mousemove", QString::number(x), QString::number(y)});
}

// The window's place as the X server has it, not as Qt remembers asking for it.
QRect serverGeometry(WId window)
{
    QProcess info;
    info.start(QStringLiteral("xwininfo"), {"-id", QString::number(window)});
    // The empty rectangle equals none of the expected frames, so a comparison that waits simply
    // tries again.
    if (!info.waitForFinished(5000))
        return {};
    const QString out = QString::fromLocal8Bit(info.readAllStandardOutput());
    auto value = [&](const char *label) {
        // Reads the number after the label and its colon, with a minus sign allowed. A label that
        // is not found gives -1.
        const auto match = QRegularExpression(QLatin1String(label) + QStringLiteral(":\\s+(-?\\d+)")).match(out);
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    };
    return QRect(value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height"));
}

WId focusedWindow()
{
    QProcess focus;
    focus.start(QStringLiteral("xdotool"), {"getwindowfocus"});
    focus.waitForFinished(5000);
    // Output that is not a number gives 0, which is the id of no window.
    return focus.readAllStandardOutput().trimmed().toULongLong();
}

// The window's outline as the X server draws it; empty when the whole window is drawn.
QRegion boundingShape(WId window)
{
    xcb_connection_t *c = NyroXcbLiveArea::applicationConnection();
    xcb_shape_query_extents_reply_t *extents =
        xcb_shape_query_extents_reply(c, xcb_shape_query_extents(c, xcb_window_t(window)), nullptr);
    // The reply may be null when the request fails, and that counts as unshaped. The flag is
    // copied first because the reply is freed on the next line; free accepts null.
    const bool shaped = extents && extents->bounding_shaped;
    std::free(extents);
    if (!shaped)
        return {};
    // Replies from xcb belong to the caller, so this one is freed below, after its rectangles were
    // copied into the region.
    xcb_shape_get_rectangles_reply_t *reply = xcb_shape_get_rectangles_reply(
        c, xcb_shape_get_rectangles(c, xcb_window_t(window), XCB_SHAPE_SK_BOUNDING), nullptr);
    QRegion region;
    if (reply) {
        const xcb_rectangle_t *r = xcb_shape_get_rectangles_rectangles(reply);
        for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply); ++i)
            region += QRect(r[i].x, r[i].y, r[i].width, r[i].height);
    }
    std::free(reply);
    return region;
}

// A store over private settings with the real clock, screens and pointer.
struct LivePanel {
    LivePanel()
    {
        NyroPlatform platform = env.platform();
        platform.clock = std::make_shared<NyroSystemClock>();
        platform.screens = std::make_shared<NyroQtScreens>();
        // Clock, screens and pointer are the real ones; the rest of the platform comes from env.
        store = std::make_unique<NyroStore>(platform);
        controller = std::make_unique<NyroWindowController>(store.get());
    }
    ~LivePanel()
    {
        // The controller holds a plain pointer to the store, so it must go first.
        controller.reset();
        store.reset();
    }
    NyroPanel *panel() const { return controller->panel(); }

    // Declared first, so that it outlives the store built from its platform.
    NyroTestPlatform env;
    std::unique_ptr<NyroStore> store;
    std::unique_ptr<NyroWindowController> controller;
};

} // namespace

class TestPanelWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void hoverOpensThePreviewAndLeavingClosesIt();
    void openNyroExpands();
    void clickIntoATextFieldTakesTheKeyboard();
    void escapeClosesAndGivesTheKeyboardBack();
    void realFileDragOntoTheCollapsedPanel();
    void roundCornersCutOutWithoutACompositor_data();
    void roundCornersCutOutWithoutACompositor();
};

void TestPanelWindow::initTestCase()
{
    // The tests compare fixed positions and need real X clients, so any other platform or screen
    // size skips them all instead of failing them.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server");
    const QScreen *screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    if (screen->geometry() != QRect(0, 0, 1512, 982))
        QSKIP("needs a 1512 x 982 screen");
}

void TestPanelWindow::init()
{
    // Parks the pointer outside all three frames before each test; left over the panel by the test
    // before, it would open the preview at once.
    movePointer(100, 800);
}

void TestPanelWindow::hoverOpensThePreviewAndLeavingClosesIt()
{
    LivePanel live;
    NyroPanel *panel = live.panel();
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    QCOMPARE(panel->geometry(), collapsedFrame);
    QTRY_COMPARE(serverGeometry(panel->winId()), collapsedFrame);

    // Inside the collapsed frame, which covers x 636 to 875 and y 0 to 39.
    movePointer(756, 15);
    QTRY_VERIFY_WITH_TIMEOUT(live.store->preview(), 2000);
    QTRY_COMPARE(serverGeometry(panel->winId()), previewFrame);
    QCOMPARE(panel->geometry(), previewFrame);
    // Opening on hover takes the keyboard from nobody.
    QVERIFY(focusedWindow() != panel->winId());
    QVERIFY(!panel->isActiveWindow());

    // Over the preview, well below the notch, it stays open.
    movePointer(500, 140);
    // A pointer that counted as gone would have time to close the preview: 800 ms is well above
    // the 420 ms checked below.
    QTest::qWait(800);
    QVERIFY(live.store->preview());

    movePointer(100, 800);
    QElapsedTimer left;
    // Starts after xdotool has returned, so the time measured is, if anything, a little shorter
    // than the real absence.
    left.start();
    QTest::qWait(250);
    QVERIFY(live.store->preview()); // the delay has not passed yet
    QTRY_VERIFY_WITH_TIMEOUT(!live.store->preview(), 3000);
    // The preview must not close too early: a pointer that slips off briefly has at least 420 ms
    // to come back.
    QVERIFY(left.elapsed() >= 420);
    QTRY_COMPARE(serverGeometry(panel->winId()), collapsedFrame);
}

void TestPanelWindow::openNyroExpands()
{
    LivePanel live;
    NyroPanel *panel = live.panel();
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    movePointer(700, 300); // where the expanded panel will be, so it stays open
    live.controller->toggle();
    QTRY_COMPARE(panel->geometry(), expandedFrame);
    QTRY_COMPARE(serverGeometry(panel->winId()), expandedFrame);
    // What the X server shows, kept for review.
    QProcess::execute(QStringLiteral("import"), {"-window", "root", "-crop", "684x435+414+0",
                                                 QStringLiteral(NYRO_BINARY_DIR "/panel-expanded.png")});

    // The pointer at (700, 300) lies below the collapsed frame, so the closed panel does not open
    // again by hover.
    live.controller->toggle();
    QTRY_COMPARE(serverGeometry(panel->winId()), collapsedFrame);
}

void TestPanelWindow::escapeClosesAndGivesTheKeyboardBack()
{
    LivePanel live;
    NyroPanel *panel = live.panel();
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    // Remembered so that the test can tell whether the keyboard went back to the same window, not
    // merely away from the panel.
    const WId before = focusedWindow();
    movePointer(700, 300);
    live.controller->toggle();
    // The key press below goes to whichever window has the focus, so the panel must have it first.
    QTRY_VERIFY(panel->isActiveWindow());
    QCOMPARE(focusedWindow(), panel->winId());

    xdotool({"key", "Escape"});
    QTRY_VERIFY(!live.store->expanded());
    QTRY_VERIFY(focusedWindow() != panel->winId());
    // If the panel itself already had the focus at the start, there is no earlier window to
    // compare with.
    if (before != panel->winId())
        QCOMPARE(focusedWindow(), before);
    QTRY_COMPARE(serverGeometry(panel->winId()), collapsedFrame);
}

void TestPanelWindow::clickIntoATextFieldTakesTheKeyboard()
{
    // A bare panel without store or controller, so neither hover nor the live layout plays a part
    // here.
    NyroPanel panel;
    auto *layout = new QVBoxLayout(&panel);
    auto *field = new QLineEdit;
    layout->addWidget(field);
    panel.setGeometry(300, 300, 300, 80);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    // The field's geometry is relative to the panel, and xdotool needs screen coordinates. They
    // are taken after the window is exposed, when its place and layout are settled.
    const QPoint centre = panel.mapToGlobal(field->geometry().center());

    // Passing over it takes nothing; clicking into the field does.
    movePointer(centre.x(), centre.y());
    QTest::qWait(200);
    // Hovering alone must not take the keyboard.
    QVERIFY(!panel.isActiveWindow());
    xdotool({"click", "1"});
    QTRY_VERIFY(panel.isActiveWindow());
    QCOMPARE(focusedWindow(), panel.winId());
    xdotool({"type", "--delay", "30", "nyro"});
    QTRY_COMPARE(field->text(), QStringLiteral("nyro"));
}

void TestPanelWindow::realFileDragOntoTheCollapsedPanel()
{
    QTemporaryDir dir;
    // The space in the first name makes sure that paths survive their trip through the drag data.
    const QString a = dir.filePath("report one.pdf"), b = dir.filePath("notes.txt");
    for (const QString &path : {a, b}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    LivePanel live;
    // Starts on another tab, so that the shelf seen later can be credited to the drag.
    live.store->setSelectedTab(NyroTab::notes);
    QVERIFY(QTest::qWaitForWindowExposed(live.panel()));

    QProcess source;
    // Error output goes straight to the test's own, while standard output stays readable for the
    // lines the source prints.
    source.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    source.start(QStringLiteral(NYRO_TEST_TOOLS_DIR "/nyro_drag_source"), {"100", "600", a, b});
    QVERIFY(source.waitForStarted());
    QTRY_VERIFY(source.canReadLine());
    // The source's window must be up before the button is pressed; otherwise the press would land
    // on whatever lies there.
    QCOMPARE(source.readLine().trimmed(), QByteArray("ready"));

    // A drag starts only from several small moves with the button held, as a hand would make.
    movePointer(180, 650);
    QTest::qWait(150);
    xdotool({"mousedown", "1"});
    // The route ends inside the collapsed frame: (700, 40) is still one row below it, as its last
    // row is 39, while (750, 20) and (756, 18) are within. The panel has grown by the time the
    // pointer moves on.
    const QList<QPoint> path = {{190, 640}, {220, 600}, {350, 400}, {550, 150}, {700, 40}, {750, 20}, {756, 18}};
    for (const QPoint &p : path) {
        QTest::qWait(150);
        movePointer(p.x(), p.y());
    }
    QTRY_VERIFY_WITH_TIMEOUT(live.store->isReceivingFiles(), 3000);
    QVERIFY(live.store->expanded());
    QCOMPARE(live.store->selectedTab(), NyroTab::shelf);
    QCOMPARE(live.panel()->geometry(), expandedFrame); // at once, no animation
    QTest::qWait(150);
    // Inside the expanded frame but below the collapsed one, so the drop lands on what opened
    // during the drag.
    movePointer(760, 200);
    QTest::qWait(150);
    xdotool({"mouseup", "1"});

    QTRY_COMPARE(live.store->files().size(), 2);
    // The shelf lists the files in reverse: given to the source as a, b, they appear as b, a.
    QCOMPARE(live.store->files().at(0).path, b);
    QCOMPARE(live.store->files().at(1).path, a);
    QVERIFY(!live.store->isReceivingFiles());
    QVERIFY(live.store->expanded());
    QCOMPARE(live.store->selectedTab(), NyroTab::shelf);
    QTRY_VERIFY(source.canReadLine());
    // The source reports how the drag ended from its side: the panel accepted the files as a copy,
    // not a move.
    QCOMPARE(source.readLine().trimmed(), QByteArray("dropped copy"));
    QVERIFY(source.waitForFinished(10000));
}

// The last test bodies may follow this line: the slots are declared in the class, and QtTest finds
// them through its meta object.
QTEST_MAIN(TestPanelWindow)
void TestPanelWindow::roundCornersCutOutWithoutACompositor_data()
{
    QTest::addColumn<bool>("compositor");
    QTest::newRow("bare server") << false;
    QTest::newRow("compositing manager") << true;
}

// With nobody compositing, the server shows the transparent corners of the translucent window black.
void TestPanelWindow::roundCornersCutOutWithoutACompositor()
{
    QFETCH(bool, compositor);
    // Made before the panel and destroyed after it, so the panel finds a compositing manager from
    // its first show to its end. In the other row it stays empty.
    std::optional<CompositingManagerStandIn> manager;
    if (compositor)
        QVERIFY(manager.emplace().owning());

    LivePanel live;
    NyroPanel *panel = live.panel();
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    const auto outlineFits = [&](QRect frame) {
        const QRegion shape = boundingShape(panel->winId());
        // With a compositor the corners blend by transparency, so the window must keep its plain
        // outline, which boundingShape reports as an empty region.
        if (compositor)
            return shape.isEmpty();
        // Shape rectangles count from the window's own corner, so the frame is moved to (0, 0).
        // For 240 x 40 the bottom corners are then (0, 39) and (239, 39); they must be cut out,
        // while the bottom centre and the top left corner, against the screen's edge, stay drawn.
        const QRect local(QPoint(0, 0), frame.size());
        return shape.contains(QPoint(local.center().x(), local.bottom())) && shape.contains(local.topLeft())
               && !shape.contains(local.bottomLeft()) && !shape.contains(local.bottomRight());
    };
    // From the first show on, and through a change of size.
    QTRY_VERIFY(outlineFits(collapsedFrame));
    movePointer(700, 300);
    live.controller->toggle();
    // The outline is checked after the server has the new size, and awaited even then, since shape
    // and geometry may arrive one after the other.
    QTRY_COMPARE(serverGeometry(panel->winId()), expandedFrame);
    QTRY_VERIFY(outlineFits(expandedFrame));
    live.controller->toggle();
    QTRY_COMPARE(serverGeometry(panel->winId()), collapsedFrame);
    // A shape left over from the expanded size would keep the small window's bottom corners, so
    // this also shows that the outline is made anew on shrinking.
    QTRY_VERIFY(outlineFits(collapsedFrame));
}

#include "tst_panelwindow.moc"
