#include "CompositingManagerStandIn.h"
#include "core/nowplaying/MediaService.h"
#include "core/NyroStore.h"
#include "FakeScreens.h"
#include "NyroTestPlatform.h"
#include "panel/NyroPanel.h"
#include "panel/NyroWindowController.h"
#include "platform/linux/NyroLinuxScriptRunner.h"
#include "platform/linux/mpris/NyroMprisBridge.h"
#include "platform/linux/display/NyroQtScreens.h"
#include "platform/linux/x11/NyroXcbLiveArea.h"
#include "platform/linux/x11/NyroXcbPointerRelay.h"
#include "platform/NyroLiveArea.h"
#include "PrivateSessionBus.h"
#include "TestMprisPlayer.h"
#include "ui/NyroEqualizer.h"

#include <QCursor>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScopeGuard>
#include <QScreen>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdlib>
#include <optional>

// The equaliser on the black notch draws its frames through a live area of the X server's own: what
// reaches the screen must be the bouncing bars while music plays, exactly the equaliser's rectangle, and
// nothing at all once it is paused, hidden or moved away. The frames go out as the program sends them: on
// the pointer check's connection, each carrying a question about the pointer that the check takes.
class TestLiveEqualizer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void barsBounceOnScreen();
    void nothingArrivesOnceStopped_data();
    void nothingArrivesOnceStopped();
    void followsTheEqualizerWhenItMoves();
    void opaqueWindowOverTheBarsOnlyWithoutACompositor_data();
    void opaqueWindowOverTheBarsOnlyWithoutACompositor();
    void repaintsItselfWithoutAnOpaqueBackdrop();
    void notchWingPlaysLive();
    void pointerComesWithTheFrames();
    void framesWatchThePointer();

private:
    // What the screen shows at a widget's place (or at a rectangle of the window).
    static QImage onScreen(const QWidget *widget, QRect rect = {});
    static bool allBlack(const QImage &image);
    // A shown window of the screen lying exactly over the widget, other than its own, or none.
    static xcb_window_t coverOver(const QWidget *widget);

    NyroPanel *m_window = nullptr;
    QWidget *m_notch = nullptr;
    NyroEqualizer *m_eq = nullptr;
    std::shared_ptr<NyroXcbPointerRelay> m_relay;
};

void TestLiveEqualizer::initTestCase()
{
    QVERIFY2(NyroXcbLiveArea::applicationConnection(), "needs the xcb platform");
    m_relay = NyroXcbPointerRelay::connect();
    QVERIFY(m_relay);
    NyroLiveArea::install([relay = m_relay] { return std::make_unique<NyroXcbLiveArea>(relay); });
}

void TestLiveEqualizer::init()
{
    // The panel's own window: translucent, past the window manager; a black notch inside it.
    m_window = new NyroPanel;
    m_window->setGeometry(200, 120, 240, 60);
    m_notch = new QWidget(m_window);
    m_notch->setGeometry(0, 0, 240, 60);
    QPalette black;
    black.setColor(QPalette::Window, Qt::black);
    m_notch->setPalette(black);
    m_notch->setAutoFillBackground(true);
    m_eq = new NyroEqualizer(m_notch);
    m_eq->setGeometry(40, 20, 17, 14);
    m_eq->setBackdrop(Qt::black);
    // Without a window manager a window shown takes the keyboard; tests beside this one need it.
    m_window->setAttribute(Qt::WA_ShowWithoutActivating);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestLiveEqualizer::cleanup()
{
    delete m_window;
    m_window = nullptr;
    NyroLiveArea::install([relay = m_relay] { return std::make_unique<NyroXcbLiveArea>(relay); });
}

QImage TestLiveEqualizer::onScreen(const QWidget *widget, QRect rect)
{
    if (rect.isNull())
        rect = widget->rect();
    const QPoint at = widget->mapToGlobal(rect.topLeft());
    return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), rect.width(), rect.height()).toImage();
}

bool TestLiveEqualizer::allBlack(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xffffff) != 0)
                return false;
    return true;
}

xcb_window_t TestLiveEqualizer::coverOver(const QWidget *widget)
{
    xcb_connection_t *c = NyroXcbLiveArea::applicationConnection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const QRect wanted(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (!tree)
        return XCB_WINDOW_NONE;
    xcb_window_t found = XCB_WINDOW_NONE;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
        xcb_get_window_attributes_reply_t *attributes =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
        xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, children[i]), nullptr);
        if (attributes && geometry && attributes->map_state == XCB_MAP_STATE_VIEWABLE
            && QRect(geometry->x, geometry->y, geometry->width, geometry->height) == wanted
            && children[i] != xcb_window_t(widget->window()->winId()))
            found = children[i];
        std::free(attributes);
        std::free(geometry);
    }
    std::free(tree);
    return found;
}

void TestLiveEqualizer::barsBounceOnScreen()
{
    m_eq->setPlaying(true);
    QCOMPARE(m_eq->ticking(), NyroEqualizer::Ticking::liveArea);
    const QImage first = onScreen(m_eq);
    QVERIFY(!allBlack(first));
    QTRY_VERIFY(onScreen(m_eq) != first);
    // Only the equaliser's own rectangle is drawn: its neighbourhood stays the notch's black.
    const QRect around = m_eq->geometry().adjusted(-6, -4, 6, 4);
    for (int i = 0; i < 5; ++i) {
        QImage image = onScreen(m_notch, around);
        QPainter(&image).fillRect(QRect(6, 4, m_eq->width(), m_eq->height()), Qt::black);
        QVERIFY(allBlack(image));
        QTest::qWait(40);
    }
}

void TestLiveEqualizer::nothingArrivesOnceStopped_data()
{
    QTest::addColumn<bool>("hide");
    QTest::newRow("paused") << false;
    QTest::newRow("hidden") << true;
}

void TestLiveEqualizer::nothingArrivesOnceStopped()
{
    QFETCH(bool, hide);
    m_eq->setPlaying(true);
    QTRY_VERIFY(!allBlack(onScreen(m_eq)));
    if (hide)
        m_eq->hide();
    else
        m_eq->setPlaying(false);
    QCOMPARE(m_eq->ticking(), NyroEqualizer::Ticking::none);

    // Qt's own repaint of the rectangle comes after the last frame; from then on the picture holds still.
    m_window->repaint();
    const QImage settled = onScreen(m_notch, m_eq->geometry());
    QTest::qWait(300);
    QCOMPARE(onScreen(m_notch, m_eq->geometry()), settled);
    if (hide)
        QVERIFY(allBlack(settled));
    else
        QVERIFY(!allBlack(settled)); // four resting bars
}

void TestLiveEqualizer::followsTheEqualizerWhenItMoves()
{
    m_eq->setPlaying(true);
    QTRY_VERIFY(!allBlack(onScreen(m_eq)));
    const QRect before = m_eq->geometry();
    m_eq->move(160, 30);
    QCOMPARE(m_eq->ticking(), NyroEqualizer::Ticking::liveArea);
    const QImage there = onScreen(m_eq);
    QTRY_VERIFY(onScreen(m_eq) != there);
    QTRY_VERIFY(allBlack(onScreen(m_notch, before)));
    QTest::qWait(200);
    QVERIFY(allBlack(onScreen(m_notch, before)));

    // A move of the widget that carries it counts too.
    m_notch->move(0, 4);
    QCOMPARE(m_eq->ticking(), NyroEqualizer::Ticking::liveArea);
    const QImage lower = onScreen(m_eq);
    QTRY_VERIFY(onScreen(m_eq) != lower);

    // And a move of the window, which on a bare server carries the opaque window over the bars along.
    m_window->move(260, 170);
    QCOMPARE(m_eq->ticking(), NyroEqualizer::Ticking::liveArea);
    QTRY_VERIFY(coverOver(m_eq) != XCB_WINDOW_NONE);
    const QImage moved = onScreen(m_eq);
    QTRY_VERIFY(onScreen(m_eq) != moved);
}

void TestLiveEqualizer::opaqueWindowOverTheBarsOnlyWithoutACompositor_data()
{
    QTest::addColumn<bool>("compositor");
    QTest::newRow("bare server") << false;
    QTest::newRow("compositing manager") << true;
}

// Without a compositing manager the server itself would composite the translucent window after every
// frame: the frames go into an opaque window over the bars that the pointer passes through.
void TestLiveEqualizer::opaqueWindowOverTheBarsOnlyWithoutACompositor()
{
    QFETCH(bool, compositor);
    std::optional<CompositingManagerStandIn> manager;
    if (compositor)
        QVERIFY(manager.emplace().owning());

    QCursor::setPos(m_eq->mapToGlobal(m_eq->rect().center()));
    m_eq->setPlaying(true);
    QCOMPARE(m_eq->ticking(), NyroEqualizer::Ticking::liveArea);
    const xcb_window_t cover = coverOver(m_eq);
    QCOMPARE(cover != XCB_WINDOW_NONE, !compositor);
    const QImage first = onScreen(m_eq);
    QTRY_VERIFY(onScreen(m_eq) != first);
    // The pointer over the bars is over the panel.
    xcb_connection_t *c = NyroXcbLiveArea::applicationConnection();
    xcb_query_pointer_reply_t *pointer = xcb_query_pointer_reply(
        c, xcb_query_pointer(c, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root), nullptr);
    QVERIFY(pointer);
    const xcb_window_t under = pointer->child;
    std::free(pointer);
    QCOMPARE(under, xcb_window_t(m_window->winId()));

    m_eq->setPlaying(false);
    QCOMPARE(coverOver(m_eq), xcb_window_t(XCB_WINDOW_NONE));
}

void TestLiveEqualizer::repaintsItselfWithoutAnOpaqueBackdrop()
{
    m_eq->setBackdrop(QColor());
    m_eq->setPlaying(true);
    QCOMPARE(m_eq->ticking(), NyroEqualizer::Ticking::repaints);
    const QImage first = onScreen(m_eq);
    QTRY_VERIFY(onScreen(m_eq) != first);
    m_eq->setBackdrop(Qt::black);
    QCOMPARE(m_eq->ticking(), NyroEqualizer::Ticking::liveArea);
}

void TestLiveEqualizer::notchWingPlaysLive()
{
    // The whole panel, collapsed on a notched screen, following a real player on a private bus.
    PrivateSessionBus bus;
    QVERIFY(bus.isValid());
    TestMprisPlayer player(bus, QStringLiteral("nyrolive"));
    QVERIFY(player.isReady());
    QVERIFY(player.send(QStringLiteral(R"(meta {"xesam:title": "So What", "xesam:artist": ["Miles Davis"]})")));
    QVERIFY(player.send(QStringLiteral("status Playing")));

    NyroTestPlatform env;
    NyroPlatform platform = env.platform();
    auto screens = std::make_shared<FakeScreens>();
    screens->setScreens({FakeScreens::notched(QRectF(0, 0, 1512, 982), 664.5, 849.5, 31.6)});
    screens->setPointer(QPointF(100, 900));
    platform.screens = screens;
    platform.mediaBridge = std::make_shared<NyroMprisBridge>(bus.connection());
    platform.scriptRunner = std::make_shared<NyroLinuxScriptRunner>();
    NyroStore store(platform);
    NyroWindowController controller(&store);
    QTRY_VERIFY_WITH_TIMEOUT(store.media()->isPlaying(), 10000);

    // The right wing's equaliser, the one shown.
    const auto shown = [&controller]() -> NyroEqualizer * {
        const auto all = controller.panel()->findChildren<NyroEqualizer *>();
        for (NyroEqualizer *eq : all)
            if (eq->isVisible())
                return eq;
        return nullptr;
    };
    QTRY_VERIFY(shown());
    QTRY_COMPARE(shown()->ticking(), NyroEqualizer::Ticking::liveArea);
    NyroEqualizer *eq = shown();
    QTRY_VERIFY(!allBlack(onScreen(eq)));
    const QImage first = onScreen(eq);
    QTRY_VERIFY(onScreen(eq) != first);

    QVERIFY(player.send(QStringLiteral("status Paused")));
    QTRY_COMPARE(eq->ticking(), NyroEqualizer::Ticking::none);
    controller.panel()->repaint();
    // A frame drawn off the GUI thread just before the pause, or the repaint, may still be on its way
    // to the X server on a loaded machine; once they are in, the picture stands still.
    const auto standsStill = [&eq] {
        const QImage resting = onScreen(eq);
        QTest::qWait(300);
        return onScreen(eq) == resting;
    };
    // A plain deadline: each look itself waits, which QTRY's step count does not see.
    QElapsedTimer clock;
    clock.start();
    bool still = standsStill();
    while (!still && clock.elapsed() < 15000)
        still = standsStill();
    QVERIFY(still);
}

void TestLiveEqualizer::pointerComesWithTheFrames()
{
    using std::chrono::milliseconds;
    const auto taken = [this]() -> std::optional<QPoint> {
        xcb_query_pointer_reply_t *reply = m_relay->take(milliseconds(50));
        if (!reply)
            return std::nullopt;
        const QPoint at(reply->root_x, reply->root_y);
        std::free(reply);
        return at;
    };
    // No frames, no answer waiting: the check asks for itself.
    QVERIFY(!taken());

    QCursor::setPos(310, 150);
    m_eq->setPlaying(true);
    QCOMPARE(m_eq->ticking(), NyroEqualizer::Ticking::liveArea);
    // An answer is taken once, so the usual retrying comparisons (which ask twice) do not fit.
    const auto answers = [&](QPoint expected) {
        QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired()) {
            if (taken() == expected)
                return true;
            QTest::qWait(10);
        }
        return false;
    };
    QVERIFY(answers(QPoint(310, 150)));
    QCursor::setPos(90, 400);
    QVERIFY(answers(QPoint(90, 400)));

    // Paused, the last answer goes stale and is not used.
    m_eq->setPlaying(false);
    QVERIFY(!m_eq->isTicking());
    QTest::qWait(80);
    QVERIFY(!taken());
}

// While frames run, they watch the pointer for the hover check, which then rests: the check hears once,
// on its own thread, when the pointer reaches a watched area or the frames stop, and never after it
// ended the watch itself. (Without frames the X server's crossing events watch: tst_enterwatch.)
void TestLiveEqualizer::framesWatchThePointer()
{
    NyroQtScreens screens;
    const std::shared_ptr<NyroXcbPointerRelay> relay = screens.pointerRelay();
    QVERIFY(relay);
    NyroLiveArea::install([relay] { return std::make_unique<NyroXcbLiveArea>(relay); });
    int reached = 0;
    const auto watch = [&] {
        return screens.watchPointer({QRectF(300, 300, 50, 50)}, [&reached] {
            QVERIFY(QThread::currentThread() == qApp->thread());
            ++reached;
        });
    };
    QCursor::setPos(100, 500);
    m_eq->setPlaying(true);
    QCOMPARE(m_eq->ticking(), NyroEqualizer::Ticking::liveArea);
    QVERIFY(watch());
    QTest::qWait(300);
    QCOMPARE(reached, 0);
    QCursor::setPos(320, 320);
    QTRY_COMPARE(reached, 1);
    QTest::qWait(200);
    QCOMPARE(reached, 1);

    QVERIFY(watch());
    m_eq->setPlaying(false);
    QTRY_COMPARE(reached, 2);

    QCursor::setPos(100, 500);
    m_eq->setPlaying(true);
    QVERIFY(watch());
    screens.stopWatchingPointer();
    QCursor::setPos(320, 320);
    QTest::qWait(300);
    QCOMPARE(reached, 2);
}

QTEST_MAIN(TestLiveEqualizer)
#include "tst_liveequalizer.moc"
