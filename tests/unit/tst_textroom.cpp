// Texts that wrap onto a few lines get the height those lines need, on every tab of the expanded
// panel as the user sees it, with texts long enough to take every line they may.
#include "core/nowplaying/MediaService.h"
#include "core/NyroStore.h"
#include "FakeMediaBridge.h"
#include "FakeScriptRunner.h"
#include "NyroTestPlatform.h"
#include "RecordingWorkspace.h"
#include "shell/NyroExpandedView.h"
#include "shell/NyroTabContentHost.h"
#include "TextRoom.h"
#include "ui/NyroPalette.h"

#include <QTest>

class TestTextRoom : public QObject {
    Q_OBJECT
private slots:
    void everyTabGivesItsTextsTheirLines();
};

void TestTextRoom::everyTabGivesItsTextsTheirLines()
{
    NyroTestPlatform env;
    NyroPlatform platform = env.platform();
    auto bridge = std::make_shared<FakeMediaBridge>();
    bridge->answer = QVariantMap{{"NowPlayingInfoTitle", QStringLiteral("A title long enough to need every line it "
                                                                         "may take and then some more words besides")},
                                 {"NowPlayingInfoArtist", QStringLiteral("An artist with a long name")},
                                 {"NowPlayingInfoAlbum", QStringLiteral("An album with a long name as well")},
                                 {"NowPlayingInfoPlaybackRate", 1.0}};
    platform.mediaBridge = bridge;
    platform.scriptRunner = std::make_shared<FakeScriptRunner>();
    platform.workspace = std::make_shared<RecordingWorkspace>();
    NyroStore store(platform);
    store.routineTimer()->stop();
    QTRY_VERIFY(store.media()->hasTrack());

    NyroExpandedView panel(&store);
    panel.setPalette(NyroPalette::qtPalette(false));
    panel.resize(NyroExpandedView::panelWidth, NyroExpandedView::panelHeight);
    panel.show();
    for (const NyroTab tab : NyroTabs::allCases) {
        store.setSelectedTab(tab);
        panel.content()->settle();
        // The Focus tab asks for its scripts as it appears and words its message by the answer, which
        // may come at any moment; the texts are measured once it is in.
        QTRY_VERIFY(!store.systemFocusCheckingSetup());
        panel.content()->settle();
        QCoreApplication::processEvents();
        const QString problem = textRoomProblem(&panel);
        QVERIFY2(problem.isEmpty(), qPrintable(NyroTabs::rawValue(tab) + QStringLiteral(": ") + problem));
    }
}

QTEST_MAIN(TestTextRoom)
#include "tst_textroom.moc"
