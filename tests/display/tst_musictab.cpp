#include "core/NyroStore.h"
#include "core/nowplaying/MediaService.h"
#include "media/NyroMusicProgress.h"
#include "media/NyroMusicView.h"
#include "media/NyroTransportButton.h"
#include "NyroTestPlatform.h"
#include "platform/linux/NyroLinuxScriptRunner.h"
#include "platform/linux/mpris/NyroMprisBridge.h"
#include "PrivateSessionBus.h"
#include "RecordingWorkspace.h"
#include "TestMprisPlayer.h"
#include "ui/NyroPalette.h"

#include <QTest>

namespace {
// The store over the real MPRIS bridge on the given bus, and the Music tab shown on the X server.
struct MusicTabOnBus {
    explicit MusicTabOnBus(PrivateSessionBus &bus) : store(platformOn(bus)), view(&store)
    {
        view.setPalette(NyroPalette::qtPalette(false));
        view.resize(640, 240);
        // Without a window manager a window shown takes the keyboard; tests beside this one need it.
        view.setAttribute(Qt::WA_ShowWithoutActivating);
        view.show();
    }

    NyroPlatform platformOn(PrivateSessionBus &bus)
    {
        NyroPlatform platform = env.platform();
        platform.mediaBridge = std::make_shared<NyroMprisBridge>(bus.connection());
        platform.scriptRunner = std::make_shared<NyroLinuxScriptRunner>();
        platform.workspace = std::make_shared<RecordingWorkspace>();
        return platform;
    }

    NyroTestPlatform env;
    NyroStore store;
    NyroMusicView view;
};
} // namespace

// The Music tab end to end: a player on a private session bus, the real MPRIS bridge and service
// under the store, and the tab's buttons reaching the player.
class TestMusicTab : public QObject {
    Q_OBJECT
private slots:
    void tabFollowsAndSteersARealPlayer();
    void progressLineSeeksThePlayer();
};

void TestMusicTab::tabFollowsAndSteersARealPlayer()
{
    PrivateSessionBus bus;
    QVERIFY(bus.isValid());
    TestMprisPlayer player(bus, QStringLiteral("nyrotab"));
    QVERIFY(player.isReady());
    QVERIFY(player.send(QStringLiteral(R"(meta {"xesam:title": "So What", "xesam:artist": ["Miles Davis"],)"
                                       R"( "xesam:album": "Kind of Blue"})")));
    QVERIFY(player.send(QStringLiteral("status Playing")));

    MusicTabOnBus tab(bus);
    QVERIFY(QTest::qWaitForWindowExposed(&tab.view));
    NyroMusicView &view = tab.view;

    QTRY_COMPARE_WITH_TIMEOUT(view.shownTitle(), QStringLiteral("So What"), 8000);
    QCOMPARE(view.shownArtist(), QStringLiteral("Miles Davis"));
    QCOMPARE(view.shownAlbum(), QStringLiteral("Kind of Blue"));
    QCOMPARE(view.playPauseSymbol(), QStringLiteral("pause.fill"));

    QTest::mouseClick(view.previousButton(), Qt::LeftButton);
    QTest::mouseClick(view.playPauseButton(), Qt::LeftButton);
    QTest::mouseClick(view.nextButton(), Qt::LeftButton);

    QTRY_COMPARE(player.calls(), (QStringList{"Previous", "PlayPause", "Next"}));
}

void TestMusicTab::progressLineSeeksThePlayer()
{
    PrivateSessionBus bus;
    QVERIFY(bus.isValid());
    TestMprisPlayer player(bus, QStringLiteral("nyroseek"));
    QVERIFY(player.isReady());
    QVERIFY(player.send(QStringLiteral(R"(meta {"xesam:title": "Blue in Green", "mpris:length": 200000000,)"
                                       R"( "mpris:trackid": "/org/nyro/track/7"})")));
    QVERIFY(player.send(QStringLiteral("position 50000000")));
    QVERIFY(player.send(QStringLiteral("status Paused")));

    MusicTabOnBus tab(bus);
    QVERIFY(QTest::qWaitForWindowExposed(&tab.view));
    NyroStore &store = tab.store;
    NyroMusicView &view = tab.view;

    NyroMusicProgress *line = view.progress();
    QTRY_VERIFY_WITH_TIMEOUT(line->isVisible(), 8000);
    QCOMPARE(line->shownElapsed(), QStringLiteral("0:50"));
    QCOMPARE(line->shownRemaining(), QStringLiteral("\u2212" "2:30"));

    // Three quarters along the line: 150 s into the 200 s track, sent for this track by its id.
    const QRectF span = line->lineRect();
    const int x = qRound(span.left() + 0.75 * span.width());
    QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(x, line->height() / 2));
    const auto seeks = [&player] { return player.calls().filter(QStringLiteral("SetPosition ")); };
    QTRY_COMPARE(seeks().size(), 1);
    const QStringList call = seeks().first().split(u' ');
    QCOMPARE(call.value(1), QStringLiteral("/org/nyro/track/7"));
    QVERIFY2(qAbs(call.value(2).toLongLong() - 150000000) < 1000000, qPrintable(seeks().first()));
    QCOMPARE(line->shownElapsed(), QStringLiteral("2:29"));
    // Read back from the player, not only the place clicked.
    QTest::qWait(2 * MediaService::commandFollowUpMs);
    QCOMPARE(store.media()->elapsedNow(), call.value(2).toLongLong() / 1e6);

    // A player that cannot seek shows the line but takes no click.
    QVERIFY(player.send(QStringLiteral("canseek false")));
    QTRY_VERIFY(!store.media()->canSeek());
    QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(qRound(span.left() + 0.1 * span.width()), line->height() / 2));
    QTest::qWait(2 * MediaService::commandFollowUpMs);
    QCOMPARE(seeks().size(), 1);

    // A track without a length has no line.
    QVERIFY(player.send(QStringLiteral(R"(meta {"xesam:title": "Flamenco Sketches"})")));
    QTRY_COMPARE(view.shownTitle(), QStringLiteral("Flamenco Sketches"));
    QTRY_VERIFY(!line->isVisible());
}

QTEST_MAIN(TestMusicTab)
#include "tst_musictab.moc"
