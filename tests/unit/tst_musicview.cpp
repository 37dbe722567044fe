#include "core/nowplaying/MediaService.h"
#include "core/NyroLanguage.h"
#include "core/NyroStore.h"
#include "FakeMediaBridge.h"
#include "FakeScriptRunner.h"
#include "media/NyroMusicCover.h"
#include "media/NyroMusicView.h"
#include "media/NyroPlayerPicker.h"
#include "media/NyroTransportButton.h"
#include "NyroTestPlatform.h"
#include "RecordingWorkspace.h"
#include "TextRoom.h"
#include "ui/NyroArtworkView.h"
#include "ui/NyroClampedText.h"
#include "ui/NyroPalette.h"

#include <QBuffer>
#include <QDir>
#include <QMenu>
#include <QWheelEvent>
#include <QTest>

#include <sys/resource.h>

namespace {
// The system's now-playing service cannot exist here; the bridge stands in for it and records the
// commands it is sent.
struct MusicViewFixture {
    NyroTestPlatform env;
    std::shared_ptr<FakeMediaBridge> bridge = std::make_shared<FakeMediaBridge>();
    std::unique_ptr<NyroStore> store;
    std::unique_ptr<NyroMusicView> view;

    MusicViewFixture()
    {
        NyroPlatform platform = env.platform();
        platform.mediaBridge = bridge;
        platform.scriptRunner = std::make_shared<FakeScriptRunner>();
        platform.workspace = std::make_shared<RecordingWorkspace>();
        store = std::make_unique<NyroStore>(platform);
        view = std::make_unique<NyroMusicView>(store.get());
        view->setPalette(NyroPalette::qtPalette(false));
        view->resize(640, 240);
        view->show();
    }

    MediaService *media() const { return store->media(); }

    // Plays a track on the "system" and lets the service read it.
    void play(const QString &title, const QString &artist, const QString &album, double rate = 1.0,
              const QByteArray &artwork = {})
    {
        QVariantMap info{{"NowPlayingInfoTitle", title},
                         {"NowPlayingInfoArtist", artist},
                         {"NowPlayingInfoAlbum", album},
                         {"NowPlayingInfoPlaybackRate", rate}};
        if (!artwork.isEmpty())
            info.insert("NowPlayingInfoArtworkData", artwork);
        bridge->answer = info;
        // A fetch still out makes refresh() wait for the next timer; let it come back first.
        QCoreApplication::processEvents();
        media()->refresh();
    }

    void saveScreenshot(const QString &name) const
    {
        QCoreApplication::processEvents();
        QDir().mkpath(QStringLiteral(NYRO_BINARY_DIR "/screenshots"));
        QPixmap picture(view->size());
        picture.fill(NyroPalette::base());
        view->render(&picture);
        picture.save(QStringLiteral(NYRO_BINARY_DIR "/screenshots/%1.png").arg(name));
    }
};

QByteArray widePng()
{
    QImage image(300, 100, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
// The most memory this process has ever held, in kilobytes.
long peakKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A picture in three bands along its long side: red, green, blue. Only the green middle belongs in a
// square cut from its centre.
QImage bandedImage(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    const bool tall = size.height() > size.width();
    const int length = tall ? size.height() : size.width();
    for (int i = 0; i < length; ++i) {
        const QColor colour = i < length / 3 ? Qt::red : i < 2 * length / 3 ? Qt::green : Qt::blue;
        for (int j = 0; j < (tall ? size.width() : size.height()); ++j)
            image.setPixelColor(tall ? j : i, tall ? i : j, colour);
    }
    return image;
}

} // namespace

class TestMusicView : public QObject {
    Q_OBJECT
private slots:
    void idleShowsThePlaceholders();
    void textsFollowTheTrack();
    void emptyAlbumHidesItsLine();
    void longTitleStopsAtTwoLines_data();
    void longTitleStopsAtTwoLines();
    void thinCoverIsCutBeforeItIsScaled_data();
    void thinCoverIsCutBeforeItIsScaled();
    void buttonsSteerThePlayer();
    void transportKeepsItsOrderRightToLeft();
    void severalPlayersShowThePicker();
};

void TestMusicView::idleShowsThePlaceholders()
{
    MusicViewFixture f;
    QCOMPARE(f.view->shownStatus(), NyroLanguage::text("MEDIA PLAYER"));
    QCOMPARE(f.view->shownTitle(), NyroLanguage::text(MediaService::idleTitle));
    QCOMPARE(f.view->shownArtist(), NyroLanguage::text(MediaService::idleArtist));
    QCOMPARE(f.view->shownAlbum(), QString());
    QCOMPARE(f.view->shownSource(), NyroLanguage::text("Works with macOS media playback"));
    QCOMPARE(f.view->playPauseSymbol(), QStringLiteral("play.fill"));
    QCOMPARE(f.view->playPauseButton()->toolTip(), NyroLanguage::text("Play"));
    QVERIFY(!f.view->findChild<NyroMusicCover *>()->hasArtwork());
    f.saveScreenshot(QStringLiteral("music-idle"));
}

void TestMusicView::textsFollowTheTrack()
{
    MusicViewFixture f;
    f.play(QStringLiteral("Blue in Green"), QStringLiteral("Miles Davis"), QStringLiteral("Kind of Blue"), 1.0,
           widePng());

    QTRY_COMPARE(f.view->shownTitle(), QStringLiteral("Blue in Green"));
    QCOMPARE(f.view->shownArtist(), QStringLiteral("Miles Davis"));
    QCOMPARE(f.view->shownAlbum(), QStringLiteral("Kind of Blue"));
    QCOMPARE(f.view->shownStatus(), NyroLanguage::text("NOW PLAYING"));
    QCOMPARE(f.view->shownSource(), NyroLanguage::text(MediaService::systemPlayerName));
    QCOMPARE(f.view->playPauseSymbol(), QStringLiteral("pause.fill"));
    QCOMPARE(f.view->playPauseButton()->toolTip(), NyroLanguage::text("Pause"));
    QTRY_VERIFY(f.view->findChild<NyroMusicCover *>()->hasArtwork());
    f.saveScreenshot(QStringLiteral("music-playing"));

    // Paused: the status and the button follow.
    f.play(QStringLiteral("Blue in Green"), QStringLiteral("Miles Davis"), QStringLiteral("Kind of Blue"), 0.0);
    QTRY_COMPARE(f.view->shownStatus(), NyroLanguage::text("MEDIA PLAYER"));
    QCOMPARE(f.view->playPauseSymbol(), QStringLiteral("play.fill"));
}

void TestMusicView::emptyAlbumHidesItsLine()
{
    MusicViewFixture f;
    f.play(QStringLiteral("Single"), QStringLiteral("Someone"), QStringLiteral("Album"));
    QTRY_COMPARE(f.view->shownAlbum(), QStringLiteral("Album"));

    f.play(QStringLiteral("Single"), QStringLiteral("Someone"), QString());

    QTRY_COMPARE(f.view->shownAlbum(), QString());
}

void TestMusicView::longTitleStopsAtTwoLines_data()
{
    QTest::addColumn<QString>("album");
    QTest::newRow("no album") << QString();
    // The fullest column: every line of the design is there.
    QTest::newRow("with album") << QStringLiteral("An Album With A Name");
}

// Regression: the column was given less height than two title lines need, so the second line was
// cut through its middle and touched the artist line.
void TestMusicView::longTitleStopsAtTwoLines()
{
    QFETCH(QString, album);
    MusicViewFixture f;
    const QString title = QStringLiteral("A very long title that goes on and on well past the width of the column "
                                         "and then some more words so that it needs a third line");
    f.play(title, QStringLiteral("Someone"), album);
    QTRY_COMPARE(f.view->shownTitle(), title);
    QCoreApplication::processEvents();

    const QStringList lines = f.view->findChild<NyroClampedText *>()->shownLines();
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.last().endsWith(QChar(0x2026)));
    const QString problem = textRoomProblem(f.view.get());
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    f.saveScreenshot(album.isEmpty() ? QStringLiteral("music-long-title") : QStringLiteral("music-long-title-album"));
}

void TestMusicView::thinCoverIsCutBeforeItIsScaled_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1 x 1024") << QSize(1, 1024);
    QTest::newRow("1024 x 1") << QSize(1024, 1);
    QTest::newRow("3 x 1024") << QSize(3, 1024);
}

// Regression: a thin cover was scaled to fill the square before the square was cut from it, an
// intermediate picture of about 160 MB (640 MB at a pixel ratio of 2) on every expand.
void TestMusicView::thinCoverIsCutBeforeItIsScaled()
{
    QFETCH(QSize, size);
    const QImage thin = bandedImage(size);
    const long before = peakKb();

    NyroMusicCover cover;
    cover.setArtwork(thin);
    const QImage tile = cover.grab().toImage();
    NyroArtworkView small(55, 11, 21, true);
    small.setArtwork(thin);
    const QImage card = small.grab().toImage();
    // At twice the pixels, as on a high-density screen.
    const QImage dense = NyroArtworkView::filled(thin, QSize(2 * NyroMusicCover::side, 2 * NyroMusicCover::side));

    QVERIFY2(peakKb() - before < 16 * 1024, qPrintable(QStringLiteral("peak grew by %1 kB").arg(peakKb() - before)));
    QCOMPARE(dense.size(), QSize(2 * NyroMusicCover::side, 2 * NyroMusicCover::side));
    for (const QImage &image : {tile, card, dense}) {
        for (const QPoint at : {QPoint(image.width() / 2, image.height() / 2), QPoint(image.width() / 2, 20),
                                QPoint(20, image.height() / 2)})
            QCOMPARE(image.pixelColor(at), QColor(Qt::green));
    }
}

void TestMusicView::buttonsSteerThePlayer()
{
    MusicViewFixture f;
    f.play(QStringLiteral("Song"), QStringLiteral("Artist"), QString());
    QTRY_COMPARE(f.view->playPauseSymbol(), QStringLiteral("pause.fill"));

    QTest::mouseClick(f.view->previousButton(), Qt::LeftButton);
    QTest::mouseClick(f.view->playPauseButton(), Qt::LeftButton);
    // The symbol flips at once, before the service reads the player again.
    QCOMPARE(f.view->playPauseSymbol(), QStringLiteral("play.fill"));
    QCOMPARE(f.view->playPauseButton()->toolTip(), NyroLanguage::text("Play"));
    QTest::mouseClick(f.view->nextButton(), Qt::LeftButton);

    QCOMPARE(f.bridge->commands, (QList<qint64>{NyroMediaBridge::previousTrackCommand,
                                                NyroMediaBridge::togglePlayPauseCommand,
                                                NyroMediaBridge::nextTrackCommand}));
}

// A mirrored panel moves the keys to the reading side, but "previous" stays left of "next".
void TestMusicView::transportKeepsItsOrderRightToLeft()
{
    MusicViewFixture f;
    f.view->setLayoutDirection(Qt::RightToLeft);
    f.play(QStringLiteral("Song"), QStringLiteral("Artist"), QString());
    QTRY_COMPARE(f.view->playPauseSymbol(), QStringLiteral("pause.fill"));
    const auto x = [&](QWidget *w) { return w->mapTo(f.view.get(), QPoint(0, 0)).x(); };
    QVERIFY(x(f.view->previousButton()) < x(f.view->playPauseButton()));
    QVERIFY(x(f.view->playPauseButton()) < x(f.view->nextButton()));
    QVERIFY(x(f.view->nextButton()) > f.view->width() / 2); // the cluster sits on the leading (right) side
}

// The picker takes the source line's place only while more than one player may be shown; ignored
// players do not count, and two of the same name read apart.
void TestMusicView::severalPlayersShowThePicker()
{
    MusicViewFixture f;
    f.play(QStringLiteral("Song"), QStringLiteral("Artist"), QString());
    f.bridge->setPlayers({{":1.1", "mpv"}, {":1.2", "Chromium", true}}, ":1.1");
    QTRY_COMPARE(f.view->shownTitle(), QStringLiteral("Song"));
    QVERIFY(!f.view->playerPicker()->isVisible());
    QTRY_COMPARE(f.view->shownSource(), QStringLiteral("mpv")); // the player followed, by its own name

    f.bridge->setPlayers({{":1.1", "mpv"}, {":1.2", "Chromium", true}, {":1.3", "mpv"}, {":1.4", "Firefox"}}, ":1.1");
    NyroPlayerPicker *picker = f.view->playerPicker();
    QVERIFY(picker->isVisible());
    QCOMPARE(picker->shownName(), QStringLiteral("mpv"));
    QCOMPARE(picker->toolTip(), NyroLanguage::text(NyroPlayerPicker::toolTipKey));
    f.saveScreenshot(QStringLiteral("music-player-picker"));

    std::unique_ptr<QMenu> menu(picker->createMenu(nullptr));
    QStringList texts;
    for (QAction *action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text() + (action->isChecked() ? "*" : ""));
    QCOMPARE(texts, (QStringList{"mpv*", "mpv (2)", "Firefox", "-", NyroLanguage::text(NyroPlayerPicker::automaticKey)}));

    // One notch down steps to the next player, one up back, past the first to the last.
    auto wheel = [picker](int delta) {
        QWheelEvent event(QPointF(4, 4), picker->mapToGlobal(QPointF(4, 4)), {}, QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(picker, &event);
    };
    wheel(-120);
    QCOMPARE(f.bridge->chosen, QStringList{":1.3"});
    QCOMPARE(picker->shownName(), QStringLiteral("mpv (2)"));
    wheel(60);
    QCOMPARE(f.bridge->chosen.size(), 1); // half a notch does nothing yet
    wheel(60);
    wheel(120);
    QCOMPARE(f.bridge->chosen, (QStringList{":1.3", ":1.1", ":1.4"}));
    menu->actions().constLast()->trigger();
    QCOMPARE(f.bridge->chosen.constLast(), QString());
}

QTEST_MAIN(TestMusicView)
#include "tst_musicview.moc"
