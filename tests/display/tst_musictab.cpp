#include "core/NyroStore.h"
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

// The Music tab end to end: a player on a private session bus, the real MPRIS bridge and service
// under the store, and the tab's buttons reaching the player.
class TestMusicTab : public QObject {
    Q_OBJECT
private slots:
    void tabFollowsAndSteersARealPlayer();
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

    NyroTestPlatform env;
    NyroPlatform platform = env.platform();
    platform.mediaBridge = std::make_shared<NyroMprisBridge>(bus.connection());
    platform.scriptRunner = std::make_shared<NyroLinuxScriptRunner>();
    platform.workspace = std::make_shared<RecordingWorkspace>();
    NyroStore store(platform);
    NyroMusicView view(&store);
    view.setPalette(NyroPalette::qtPalette(false));
    view.resize(640, 240);
    // Without a window manager a window shown takes the keyboard; tests beside this one need it.
    view.setAttribute(Qt::WA_ShowWithoutActivating);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    QTRY_COMPARE_WITH_TIMEOUT(view.shownTitle(), QStringLiteral("So What"), 8000);
    QCOMPARE(view.shownArtist(), QStringLiteral("Miles Davis"));
    QCOMPARE(view.shownAlbum(), QStringLiteral("Kind of Blue"));
    QCOMPARE(view.playPauseSymbol(), QStringLiteral("pause.fill"));

    QTest::mouseClick(view.previousButton(), Qt::LeftButton);
    QTest::mouseClick(view.playPauseButton(), Qt::LeftButton);
    QTest::mouseClick(view.nextButton(), Qt::LeftButton);

    QTRY_COMPARE(player.calls(), (QStringList{"Previous", "PlayPause", "Next"}));
}

QTEST_MAIN(TestMusicTab)
#include "tst_musictab.moc"
