#include "platform/linux/display/NyroQtScreens.h"
#include "platform/linux/x11/NyroXcbEnterWatch.h"
#include "platform/linux/x11/NyroXcbLiveArea.h"

#include <QCursor>
#include <QMouseEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>

// While the collapsed notch rests, nothing asks the X server where the pointer is: input-only windows
// over the hover zone hear it enter. They must wake the check once, on its own thread, and then be gone,
// so that the click that follows reaches the window beneath; and they must stay above windows that map
// later, or the pointer would come into the zone unseen.
class TestEnterWatch : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void wakesOnceWhenThePointerComes();
    void clicksReachTheWindowBeneath();
    void staysAboveWindowsMappedLater();
    void hearsThePointerOnOwnWindows();

private:
    // The shown top-level windows of the screen, lowest first.
    static QList<xcb_window_t> stacking();
};

namespace {
class PressCounter : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

void showAt(QWidget &window, const QRect &frame)
{
    window.setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint);
    window.setAttribute(Qt::WA_ShowWithoutActivating);
    window.setGeometry(frame);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}
} // namespace

void TestEnterWatch::initTestCase()
{
    QVERIFY2(NyroXcbLiveArea::applicationConnection(), "needs the xcb platform");
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(), "needs xdotool");
}

QList<xcb_window_t> TestEnterWatch::stacking()
{
    xcb_connection_t *connection = NyroXcbLiveArea::applicationConnection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    QList<xcb_window_t> result;
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr);
    if (!tree)
        return result;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        xcb_get_window_attributes_reply_t *attributes =
            xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, children[i]), nullptr);
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
            result.append(children[i]);
        std::free(attributes);
    }
    std::free(tree);
    return result;
}

void TestEnterWatch::wakesOnceWhenThePointerComes()
{
    NyroQtScreens screens;
    int reached = 0;
    const auto watch = [&] {
        return screens.watchPointer({QRectF(300, 300, 60, 40), QRectF(600, 0, 80, 20)}, [&reached] {
            QVERIFY(QThread::currentThread() == qApp->thread());
            ++reached;
        });
    };
    QCursor::setPos(100, 500);
    QVERIFY(watch());
    QTest::qWait(300);
    QCOMPARE(reached, 0);
    // Into the second area: one call, and none for later moves.
    QCursor::setPos(640, 10);
    QTRY_COMPARE(reached, 1);
    QCursor::setPos(320, 320);
    QTest::qWait(200);
    QCOMPARE(reached, 1);

    // A watch begun with the pointer inside an area hears it at once.
    QVERIFY(watch());
    QTRY_COMPARE(reached, 2);

    // Ended by the caller: nothing more.
    QCursor::setPos(100, 500);
    QVERIFY(watch());
    screens.stopWatchingPointer();
    QCursor::setPos(320, 320);
    QTest::qWait(300);
    QCOMPARE(reached, 2);
}

void TestEnterWatch::clicksReachTheWindowBeneath()
{
    PressCounter beneath;
    showAt(beneath, QRect(400, 400, 120, 80));
    const std::unique_ptr<NyroXcbEnterWatch> watch = NyroXcbEnterWatch::connect();
    QVERIFY(watch);
    QCursor::setPos(100, 600);
    int entered = 0;
    QVERIFY(watch->watch({QRect(380, 380, 160, 120)}, {}, [&entered] { ++entered; }));
    QCOMPARE(watch->windows().size(), 1);
    QTRY_VERIFY(stacking().contains(watch->windows().first()));

    // A person's pointer arrives and clicks a moment later.
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("450"), QStringLiteral("430")});
    QTRY_COMPARE(entered, 1);
    QVERIFY(watch->windows().isEmpty());
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("sleep"), QStringLiteral("0.1"), QStringLiteral("click"),
                                                  QStringLiteral("1")});
    QTRY_COMPARE(beneath.presses, 1);
}

void TestEnterWatch::staysAboveWindowsMappedLater()
{
    const std::unique_ptr<NyroXcbEnterWatch> watch = NyroXcbEnterWatch::connect();
    QVERIFY(watch);
    QCursor::setPos(100, 600);
    int entered = 0;
    QVERIFY(watch->watch({QRect(200, 0, 200, 50)}, {}, [&entered] { ++entered; }));
    const xcb_window_t own = watch->windows().first();
    QTRY_VERIFY(stacking().contains(own));

    // Another window maps over the zone, above everything there was.
    PressCounter later;
    showAt(later, QRect(150, 0, 300, 120));
    const xcb_window_t laterId = xcb_window_t(later.winId());
    QTRY_VERIFY(stacking().indexOf(own) > stacking().indexOf(laterId));
    QCOMPARE(entered, 0);
    QCursor::setPos(300, 20);
    QTRY_COMPARE(entered, 1);
}

// Under XWayland only the program's own windows are watched (their events asked for on the watch's own
// connection): the pointer entering one, or moving over it, is heard once.
void TestEnterWatch::hearsThePointerOnOwnWindows()
{
    PressCounter panel;
    showAt(panel, QRect(600, 0, 200, 40));
    const std::unique_ptr<NyroXcbEnterWatch> watch = NyroXcbEnterWatch::connect();
    QVERIFY(watch);
    QCursor::setPos(100, 600);
    int entered = 0;
    QVERIFY(watch->watch({}, {quint32(panel.winId())}, [&entered] { ++entered; }));
    QVERIFY(watch->windows().isEmpty());
    QTest::qWait(200);
    QCOMPARE(entered, 0);
    QCursor::setPos(700, 20);
    QTRY_COMPARE(entered, 1);
    QCursor::setPos(710, 25);
    QTest::qWait(200);
    QCOMPARE(entered, 1);
}

QTEST_MAIN(TestEnterWatch)
#include "tst_enterwatch.moc"
