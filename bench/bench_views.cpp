// Cost of the panel's views: how long each surface takes to draw, to build, to open once built ahead,
// to switch tabs, and how often anything repaints while nothing changes (it should not) or while music
// plays (only the equaliser should).
#include "BenchWaits.h"
#include "core/nowplaying/MediaService.h"
#include "core/NyroStore.h"
#include "FakeMediaBridge.h"
#include "NyroTestPlatform.h"
#include "shell/NyroExpandedView.h"
#include "shell/NyroPreviewView.h"
#include "shell/NyroRootView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTest>
#include <cstdio>

namespace {

// Counts the paint events reaching the root or a widget below it for as long as the counter lives.
// The filter sits on the application, so children created later are seen too. The figure is per
// widget, not per frame: one update that repaints three widgets adds three.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget *root) : m_root(root) { qApp->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // The widget check has to come before the cast, since an application-wide filter is handed
        // events for plain objects as well.
        if (e->type() == QEvent::Paint && o->isWidgetType() && (o == m_root || m_root->isAncestorOf(static_cast<QWidget *>(o))))
            ++count;
        // False passes the event on, so counting does not suppress the painting.
        return false;
    }

private:
    QWidget *m_root;
};

// Mean time of one draw into an off-screen image. The image is allocated before the clock starts,
// but clearing it and setting up the painter count in each round: 400 rounds in 80,000,000 ns give
// 0.2 ms.
double drawMs(QWidget *w, int rounds)
{
    QImage image(w->size(), QImage::Format_ARGB32_Premultiplied);
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < rounds; ++i) {
        // Without clearing, translucent parts would build up from one round to the next.
        image.fill(Qt::transparent);
        QPainter p(&image);
        w->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    return t.nsecsElapsed() / 1e6 / rounds;
}

int paintsDuring(QWidget *root, int ms)
{
    PaintCounter counter(root);
    QTest::qWait(ms);
    return counter.count;
}

} // namespace

// The steps build on each other: collapsed, preview, expanded, then collapsed again, each starting
// from the state the last one left.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    NyroTestPlatform env;
    auto bridge = std::make_shared<FakeMediaBridge>();
    bridge->answer = QVariantMap{{QStringLiteral("NowPlayingInfoTitle"), QStringLiteral("Track")},
                                 {QStringLiteral("NowPlayingInfoArtist"), QStringLiteral("Artist")},
                                 {QStringLiteral("NowPlayingInfoPlaybackRate"), 0.0}};
    NyroPlatform platform = env.platform();
    platform.mediaBridge = bridge;
    NyroStore store(platform);
    store.setAppearance(QStringLiteral("Dark"));
    store.setLanguageSelection(QStringLiteral("en"));
    expectReached(QTest::qWaitFor([&] { return store.media()->hasTrack(); }), "the track arriving");

    // Declared after the store, so the window and the root view it owns are destroyed while the
    // store still exists.
    QWidget window;
    window.setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    window.setAttribute(Qt::WA_TranslucentBackground);
    auto *root = new NyroRootView(&store, &window);
    window.resize(820, 435);
    root->resize(820, 435);
    window.show();
    expectReached(QTest::qWaitForWindowExposed(&window), "the window showing");

    std::printf("draw collapsed 240x40:      %.3f ms\n", drawMs(root->currentSurface(), 400));

    // Built from nothing, as opening did before the views were built ahead, and as it still does when
    // the panel opens before the notch has rested.
    QElapsedTimer t;
    t.start();
    // The clock covers construction and destruction; deleting at once also leaves no extra child
    // in the window.
    delete new NyroPreviewView(&store, &window);
    std::printf("build preview:              %.2f ms\n", t.nsecsElapsed() / 1e6);
    t.restart();
    delete new NyroExpandedView(&store, &window);
    std::printf("build expanded (Music):     %.2f ms\n", t.nsecsElapsed() / 1e6);

    expectReached(QTest::qWaitFor([&] { return root->readyPreview(); }), "the preview built ahead");
    t.restart();
    // Only the call itself is timed; the transition it starts is waited for after the figure is
    // printed.
    store.showPreview();
    std::printf("open preview (built ahead): %.2f ms\n", t.nsecsElapsed() / 1e6);
    expectReached(QTest::qWaitFor([&] { return !root->isTransitioning(); }), "the transition ending");
    expectReached(QTest::qWaitFor([&] { return root->readyExpanded(); }), "the expanded panel built ahead");
    std::printf("draw preview 820x165:       %.3f ms\n", drawMs(root->currentSurface(), 200));

    t.restart();
    store.showTab(NyroTab::media);
    std::printf("open expanded (built ahead): %.2f ms\n", t.nsecsElapsed() / 1e6);
    expectReached(QTest::qWaitFor([&] { return !root->isTransitioning(); }), "the transition ending");
    std::printf("draw expanded 684x435:      %.3f ms\n", drawMs(root->currentSurface(), 100));

    t.restart();
    const NyroTab tabs[] = {NyroTab::shelf, NyroTab::clipboard, NyroTab::media};
    // Thirty switches end on media, as 29 % 3 is 2. The loop runs no event processing of its own,
    // so repaints merely posted by a switch are not in the figure.
    for (int i = 0; i < 30; ++i)
        store.setSelectedTab(tabs[i % 3]);
    std::printf("tab switch (build a view):  %.2f ms\n", t.nsecsElapsed() / 1e6 / 30);
    // Lets repaints left over from the switches finish before idle ones are counted.
    QTest::qWait(300);

    std::printf("repaints in 2 s, expanded, paused:   %d\n", paintsDuring(root, 2000));
    store.dismissPanel();
    expectReached(QTest::qWaitFor([&] { return !root->isTransitioning(); }), "the transition ending");
    QTest::qWait(200); // the first paint of the notch after the fade is not idling
    std::printf("repaints in 2 s, collapsed, paused:  %d\n", paintsDuring(root, 2000));

    // The platform shares this bridge object, so the change is made in place. Title and artist
    // stay, and only the rate moves from 0 to 1.
    bridge->answer->insert(QStringLiteral("NowPlayingInfoPlaybackRate"), 1.0);
    store.media()->refresh();
    expectReached(QTest::qWaitFor([&] { return store.media()->isPlaying(); }), "playback starting");
    std::printf("repaints in 2 s, collapsed, playing: %d (the equaliser)\n", paintsDuring(root, 2000));
    return 0;
}
