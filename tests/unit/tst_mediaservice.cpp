/*
 * Drives MediaService against in-memory fakes and checks what it publishes: track, player name,
 * cover, playing state, timers and signals. A test usually fills the fakes of a Rig first and
 * builds the service afterwards, because the constructor already sends the first fetch. Later
 * changes go into the same fakes and are picked up through refresh() or announce(). Track data
 * comes from the bridge's dictionary, or from the player scripts when that dictionary is unusable;
 * a cover comes from the dictionary, from a script or by download. Results that may need the event
 * loop are polled with QTRY macros, while fixed waits cover cases where nothing should happen.
 */
#include "core/nowplaying/MediaService.h"
#include "core/nowplaying/NyroPlayerScripts.h"
#include "FakeMediaBridge.h"
#include "FakeScriptRunner.h"
#include "LoopbackHttpServer.h"
#include "RecordingWorkspace.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QTest>

using namespace NyroPlayerScripts;
using namespace Qt::StringLiterals;

namespace {

// The rows of readsSystemInformation_data show that the service also accepts these names behind a
// prefix and in other letter case.
const QString titleKey = QStringLiteral("NowPlayingInfoTitle");
const QString artistKey = QStringLiteral("NowPlayingInfoArtist");
const QString albumKey = QStringLiteral("NowPlayingInfoAlbum");
const QString rateKey = QStringLiteral("NowPlayingInfoPlaybackRate");
// A QByteArray of encoded picture data goes here, a decoded QImage under imageKey. A track with
// neither sends the service on to Music's cover script if Music is running.
const QString dataKey = QStringLiteral("NowPlayingInfoArtworkData");
const QString imageKey = QStringLiteral("NowPlayingInfoArtwork");

// One flat colour per image lets a single pixel tell the covers apart.
QImage swatch(QColor colour)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// PNG is lossless, so the colour comes back exactly after decoding and can be compared with ==.
QByteArray png(QColor colour)
{
    QByteArray bytes;
    // The buffer writes into bytes through a pointer, so bytes has to be declared first and
    // outlive it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    swatch(colour).save(&buffer, "PNG");
    return bytes;
}

// The default rate of 1.0 makes the track count as playing. There is no cover in the map; tests
// that need one insert it under dataKey or imageKey.
QVariantMap track(const QString &title, const QString &artist, const QString &album, double rate = 1.0)
{
    return {{titleKey, title}, {artistKey, artist}, {albumKey, album}, {rateKey, rate}};
}

// A null image gives an invalid colour, which equals none of the swatches, so QTRY_COMPARE can
// poll this before a cover has arrived.
QColor colourOf(const QImage &image)
{
    return image.isNull() ? QColor() : image.pixelColor(0, 0);
}

} // namespace

// The service on fakes for what cannot exist here: the system's now-playing service, Spotify and Music.
class TestMediaService : public QObject {
    Q_OBJECT

    struct Rig {
        // Shared pointers, because the service gets the same objects through platform(): a test
        // can change an answer or read a counter while the service is using the fake.
        std::shared_ptr<FakeMediaBridge> bridge = std::make_shared<FakeMediaBridge>();
        std::shared_ptr<FakeScriptRunner> runner = std::make_shared<FakeScriptRunner>();
        std::shared_ptr<RecordingWorkspace> workspace = std::make_shared<RecordingWorkspace>();
        NyroPlatform platform() const
        {
            NyroPlatform p;
            p.mediaBridge = bridge;
            p.scriptRunner = runner;
            p.workspace = workspace;
            return p;
        }
    };

private slots:
    void startsIdleWithItsTimers()
    {
        Rig rig;
        MediaService service(rig.platform());
        // Compared without running the event loop first, so these are the values the constructor
        // itself leaves. The placeholders are ordinary title and artist text; hasTrack() is what
        // tells them from a real track.
        QCOMPARE(service.title(), QStringLiteral("Nothing playing"));
        QCOMPARE(service.artist(), QStringLiteral("Open Music or Spotify"));
        QCOMPARE(service.album(), QString());
        QVERIFY(service.artwork().isNull());
        QVERIFY(!service.isPlaying());
        QCOMPARE(service.playerName(), QString());
        QVERIFY(!service.hasTrack());
        QCOMPARE(service.refreshTimer().interval(), 2000);
        QVERIFY(service.refreshTimer().isActive());
        QCOMPARE(service.followUpTimer().interval(), 350);
        QVERIFY(service.followUpTimer().isSingleShot());
        QCOMPARE(rig.bridge->fetches, 1);  // refreshed once at creation
    }

    // With no player on the bus nothing is read until the bridge announces one.
    void refreshesOnlyWhileAPlayerMayExist()
    {
        Rig rig;
        // Set before construction, as the constructor's own fetch has to find no players for the
        // timer to stop.
        rig.bridge->noPlayers = true;
        MediaService service(rig.platform());
        QTRY_VERIFY(!service.refreshTimer().isActive());
        // Woken, it reads once for itself, and no more.
        service.setResting(true);
        service.setResting(false);
        // Gives the answer to the waking read a chance to be handled; it finds no player again, so
        // the timer must still be off.
        QCoreApplication::processEvents();
        QVERIFY(!service.refreshTimer().isActive());

        rig.bridge->noPlayers = false;
        // Learning of a player is enough to start the timer, before any announcement: the next
        // line checks it without waiting.
        rig.bridge->setPlayers({{QStringLiteral(":1.7"), QStringLiteral("mpv")}}, {});
        QVERIFY(service.refreshTimer().isActive());
        // Taken after setPlayers(), so the comparison below counts the fetch caused by announce()
        // alone.
        const int fetches = rig.bridge->fetches;
        rig.bridge->announce();
        QCOMPARE(rig.bridge->fetches, fetches + 1);

        // The last one gone: the timer stops with the answer that finds nothing.
        rig.bridge->noPlayers = true;
        rig.bridge->setPlayers({}, {});
        rig.bridge->announce();
        QTRY_VERIFY(!service.refreshTimer().isActive());
    }

    // Artist and album must be text: a missing or unusable artist becomes "Unknown artist", a
    // missing or unusable album an empty string. Playing means a numeric rate above zero, so 1 and
    // 2 play, while 0, -1.0, the text "1" and a missing rate do not.
    void readsSystemInformation_data()
    {
        QTest::addColumn<QVariantMap>("info");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("album");
        QTest::addColumn<bool>("playing");

        QTest::newRow("complete") << track("A", "B", "C") << u"A"_s << u"B"_s << u"C"_s << true;
        QTest::newRow("prefixed keys") << QVariantMap{{"kMRMediaRemoteNowPlayingInfoTitle", "A"},
                                                       {"kMRMediaRemoteNowPlayingInfoArtist", "B"},
                                                       {"kMRMediaRemoteNowPlayingInfoAlbum", "C"},
                                                       {"kMRMediaRemoteNowPlayingInfoPlaybackRate", 1}}
                                       << u"A"_s << u"B"_s << u"C"_s << true;
        // Album and rate are left out on purpose, which gives the empty album and the state of not
        // playing.
        QTest::newRow("keys in other case") << QVariantMap{{"x.nowplayinginfotitle", "A"}, {"NOWPLAYINGINFOARTIST", "B"}}
                                            << u"A"_s << u"B"_s << u""_s << false;
        QTest::newRow("no artist") << QVariantMap{{titleKey, "A"}} << u"A"_s << u"Unknown artist"_s << u""_s << false;
        QTest::newRow("artist not text") << QVariantMap{{titleKey, "A"}, {artistKey, QStringList{"B"}}}
                                         << u"A"_s << u"Unknown artist"_s << u""_s << false;
        QTest::newRow("album not text") << QVariantMap{{titleKey, "A"}, {albumKey, 7}} << u"A"_s << u"Unknown artist"_s << u""_s << false;
        QTest::newRow("rate 0") << track("A", "B", "C", 0) << u"A"_s << u"B"_s << u"C"_s << false;
        QTest::newRow("rate as text") << QVariantMap{{titleKey, "A"}, {rateKey, "1"}} << u"A"_s << u"Unknown artist"_s << u""_s << false;
        QTest::newRow("rate whole number") << QVariantMap{{titleKey, "A"}, {rateKey, 2}} << u"A"_s << u"Unknown artist"_s << u""_s << true;
        QTest::newRow("rate negative") << QVariantMap{{titleKey, "A"}, {rateKey, -1.0}} << u"A"_s << u"Unknown artist"_s << u""_s << false;
    }

    void readsSystemInformation()
    {
        // QFETCH declares a local variable named after the column, so the name and type here must
        // match the addColumn call.
        QFETCH(QVariantMap, info);
        Rig rig;
        rig.bridge->answer = info;
        MediaService service(rig.platform());
        // The service holds its placeholders until the answer is in; comparing earlier would test
        // those instead.
        QTRY_VERIFY(service.hasTrack());
        QFETCH(QString, title);
        QFETCH(QString, artist);
        QCOMPARE(service.title(), title);
        QFETCH(QString, album);
        QFETCH(bool, playing);
        QCOMPARE(service.artist(), artist);
        QCOMPARE(service.album(), album);
        QCOMPARE(service.isPlaying(), playing);
        // No followed player was given to the bridge, so the general name stands in;
        // playerNameIsTheFollowedPlayers covers the other case.
        QCOMPARE(service.playerName(), QStringLiteral("Now Playing"));
    }

    // The line under the controls names the player followed (its Identity), not the generic source.
    void playerNameIsTheFollowedPlayers()
    {
        Rig rig;
        rig.bridge->answer = track("A", "B", "C", 1);
        // The first argument lists players as bus name and Identity, the second picks the followed
        // one by its bus name. The service must show the Identity belonging to that name.
        rig.bridge->setPlayers({{u"org.mpris.MediaPlayer2.vlc"_s, u"VLC media player"_s}}, u"org.mpris.MediaPlayer2.vlc"_s);
        MediaService service(rig.platform());
        QTRY_VERIFY(service.hasTrack());
        QCOMPARE(service.playerName(), u"VLC media player"_s);
    }

    // Unusable system information goes to the players; with none running the service is idle and
    // no script runs.
    void unusableInformationIsIdle_data()
    {
        QTest::addColumn<std::optional<QVariantMap>>("info");
        // A row value must have exactly the type of its column, so even a plain map is wrapped in
        // std::optional by hand.
        QTest::newRow("no dictionary") << std::optional<QVariantMap>();
        QTest::newRow("empty dictionary") << std::optional<QVariantMap>(QVariantMap());
        QTest::newRow("empty title") << std::optional<QVariantMap>(track("", "B", "C"));
        QTest::newRow("title not text") << std::optional<QVariantMap>(QVariantMap{{titleKey, 42}, {artistKey, "B"}});
    }

    void unusableInformationIsIdle()
    {
        QFETCH(std::optional<QVariantMap>, info);
        Rig rig;
        // Starting from a shown track makes the test meaningful: the idle values checked later
        // have to replace real ones instead of being left over from construction.
        rig.bridge->answer = track("Old", "B", "C");
        MediaService service(rig.platform());
        QTRY_VERIFY(service.hasTrack());

        rig.bridge->answer = info;
        service.refresh();
        QTRY_VERIFY(!service.hasTrack());
        QCOMPARE(service.title(), QStringLiteral("Nothing playing"));
        QCOMPARE(service.artist(), QStringLiteral("Open Music or Spotify"));
        QCOMPARE(service.album(), QString());
        QCOMPARE(service.playerName(), QString());
        QVERIFY(!service.isPlaying());
        QVERIFY(rig.runner->ran().isEmpty());
    }

    // A script answers with title, artist, album, cover address and state, joined by "|||". Six
    // bars in a row are two separators around an empty part: "A|||B|||C||||||playing" splits into
    // A, B, C, an empty cover and playing.
    void asksThePlayers_data()
    {
        QTest::addColumn<QStringList>("running");
        QTest::addColumn<std::optional<QString>>("spotifyAnswer");
        QTest::addColumn<std::optional<QString>>("musicAnswer");
        QTest::addColumn<std::optional<NyroPlayingTrack>>("expected");
        QTest::addColumn<QStringList>("scripts");

        const QStringList both{spotifyId, musicId};
        const auto none = std::optional<QString>();
        const auto noTrack = std::optional<NyroPlayingTrack>();
        QTest::newRow("Music, five parts, empty fourth")
            << QStringList{musicId} << none << std::optional<QString>("A|||B|||C||||||playing")
            << std::optional<NyroPlayingTrack>({"A", "B", "C", "", true, "Music"}) << QStringList{musicTrackScript};
        // An empty answer means the player has nothing to offer, so the next one is asked and both
        // scripts run.
        QTest::newRow("Spotify stopped, Music playing")
            << both << std::optional<QString>("") << std::optional<QString>("A|||B|||C||||||playing")
            << std::optional<NyroPlayingTrack>({"A", "B", "C", "", true, "Music"})
            << QStringList{spotifyTrackScript, musicTrackScript};
        // A paused Spotify still wins over a playing Music: the first usable answer ends the
        // search, and Music's track script is not expected.
        QTest::newRow("Spotify first")
            << both << std::optional<QString>("S|||T|||U|||not a cover|||paused") << std::optional<QString>("A|||B|||C||||||playing")
            << std::optional<NyroPlayingTrack>({"S", "T", "U", "not a cover", false, "Spotify"}) << QStringList{spotifyTrackScript};
        // With four parts the state would sit in the cover's place, so the whole answer is refused
        // rather than read halfway.
        QTest::newRow("Spotify four parts")
            << QStringList{spotifyId} << std::optional<QString>("S|||T|||U|||playing") << none << noTrack
            << QStringList{spotifyTrackScript};
        // The state is compared without regard to case, and parts after the fifth are ignored.
        QTest::newRow("state in capitals, extra parts")
            << QStringList{spotifyId} << std::optional<QString>("S|||T|||U||||||PLAYING|||more") << none
            << std::optional<NyroPlayingTrack>({"S", "T", "U", "", true, "Spotify"}) << QStringList{spotifyTrackScript};
        QTest::newRow("script failure") << QStringList{musicId} << none << none << noTrack << QStringList{musicTrackScript};
        // Spotify has a usable answer ready here, but its id is not among the running ones, so no
        // script may be sent to it.
        QTest::newRow("neither running") << QStringList{"org.example.other"} << std::optional<QString>("S|||T|||U||||||playing")
                                         << none << noTrack << QStringList();
    }

    void asksThePlayers()
    {
        QFETCH(QStringList, running);
        QFETCH(std::optional<QString>, spotifyAnswer);
        QFETCH(std::optional<QString>, musicAnswer);
        QFETCH(std::optional<NyroPlayingTrack>, expected);
        QFETCH(QStringList, scripts);

        Rig rig;
        rig.workspace->runningIds = running;
        rig.runner->setText(spotifyTrackScript, spotifyAnswer);
        rig.runner->setText(musicTrackScript, musicAnswer);
        MediaService service(rig.platform());
        // Waits until the expected scripts have run, and ties the result to the first fetch. With
        // a refresh every 2000 ms, a later round would run the scripts again.
        QTRY_COMPARE(rig.runner->ran().size() >= scripts.size() && rig.bridge->fetches == 1, true);
        if (expected) {
            QTRY_VERIFY(service.hasTrack());
            QCOMPARE(service.title(), expected->title);
            QCOMPARE(service.artist(), expected->artist);
            QCOMPARE(service.album(), expected->album);
            QCOMPARE(service.isPlaying(), expected->isPlaying);
            QCOMPARE(service.playerName(), expected->source);
        } else {
            // There is no event to wait for when nothing should appear, so the service gets 50 ms
            // in which it could wrongly show a track.
            QTest::qWait(50);
            QVERIFY(!service.hasTrack());
            QCOMPARE(service.title(), QStringLiteral("Nothing playing"));
        }
        // The Music cover script may follow a Music track; the track scripts come first, in order.
        QCOMPARE(rig.runner->ran().mid(0, scripts.size()), scripts);
    }

    void scriptsAreExact()
    {
        // Compared as a whole because the parser depends on its shape: the "||||||" before the
        // state leaves the cover part empty, which makes Music's answer five parts like Spotify's.
        QCOMPARE(musicTrackScript,
                 QStringLiteral("tell application \"Music\"\n    if player state is stopped then return \"\"\n"
                                "    set t to current track\n    return (name of t as text) & \"|||\" & (artist of t as text)"
                                " & \"|||\" & (album of t as text) & \"||||||\" & (player state as text)\nend tell"));
        QCOMPARE(controlScript("Spotify", "next track"), QStringLiteral("tell application \"Spotify\" to next track"));
        QVERIFY(!spotifyTrackScript.endsWith(u'\n'));
        // The count comes first because asking for artwork 1 of a track without artwork is an
        // error in AppleScript.
        QVERIFY(musicArtworkScript.contains(u"    if (count of artworks of current track) > 0 then return data of artwork 1 of current track"));
    }

    void coverFromTheSystem()
    {
        Rig rig;
        QVariantMap info = track("A", "B", "C");
        info.insert(dataKey, png(Qt::red));
        rig.bridge->answer = info;
        MediaService service(rig.platform());
        QTRY_COMPARE(colourOf(service.artwork()), QColor(Qt::red));

        // Same track, cover shown: nothing is decoded or assigned again, even when other bytes come.
        QSignalSpy artworkChanges(&service, &MediaService::artworkChanged);
        info.insert(dataKey, png(Qt::blue));
        rig.bridge->answer = info;
        service.refresh();
        QTRY_COMPARE(rig.bridge->fetches, 2);
        // The fetch count rises when the request goes out; the short wait lets its answer be
        // handled before the signals are counted.
        QTest::qWait(20);
        QCOMPARE(artworkChanges.count(), 0);
        QCOMPARE(colourOf(service.artwork()), QColor(Qt::red));

        // Another album is another key: the cover is read again.
        info.insert(albumKey, "D");
        rig.bridge->answer = info;
        service.refresh();
        QTRY_COMPARE(colourOf(service.artwork()), QColor(Qt::blue));

        // Bytes that are no picture give way to an image entry.
        info = track("E", "F", "G");
        // The new title, artist and album matter here: under the old key the blue cover would stay
        // and neither entry would be read.
        info.insert(dataKey, QByteArray("not a picture"));
        info.insert(imageKey, swatch(Qt::green));
        rig.bridge->answer = info;
        service.refresh();
        QTRY_COMPARE(colourOf(service.artwork()), QColor(Qt::green));
    }

    // A cover is kept at no more than the size it is ever shown: halved while its shorter side stays at
    // least that long, never enlarged, never cut.
    void coverKeptAtTheSizeShown_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QSize>("given");
        QTest::addColumn<QSize>("kept");
        // The rows fix the limit between two bounds. 1600 goes to 800 and then 400, so 400 is
        // still long enough; 600 stays, so 300 would be too short. 2000 x 1000 stops at 1000 x
        // 500, as its shorter side would next be 250.
        QTest::newRow("600 PNG, as it is") << QByteArray("PNG") << QSize(600, 600) << QSize(600, 600);
        QTest::newRow("1600 JPEG, a quarter") << QByteArray("JPG") << QSize(1600, 1600) << QSize(400, 400);
        QTest::newRow("2000 x 1000 PNG, a half") << QByteArray("PNG") << QSize(2000, 1000) << QSize(1000, 500);
        // The shorter side decides: at 1 pixel it permits no halving, however long the other side
        // is.
        QTest::newRow("thin strip, as it is") << QByteArray("PNG") << QSize(1, 1024) << QSize(1, 1024);
        QTest::newRow("small, not enlarged") << QByteArray("PNG") << QSize(100, 100) << QSize(100, 100);
    }

    void coverKeptAtTheSizeShown()
    {
        QFETCH(QByteArray, format);
        QFETCH(QSize, given);
        QFETCH(QSize, kept);
        QImage picture(given, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // Checked because a failed save, for instance without a JPEG plugin, would otherwise show
        // up later as a missing cover.
        QVERIFY(picture.save(&buffer, format.constData()));

        Rig rig;
        QVariantMap info = track("A", "B", "C");
        info.insert(dataKey, bytes);
        rig.bridge->answer = info;
        MediaService service(rig.platform());
        QTRY_VERIFY(!service.artwork().isNull());
        QCOMPARE(service.artwork().size(), kept);
    }

    // Without a cover from the system, Music is asked; its answer for a track no longer shown is dropped.
    void coverFromMusicArrivesOnlyForItsTrack()
    {
        Rig rig;
        rig.workspace->runningIds = {musicId};
        rig.runner->setData(musicArtworkScript, png(Qt::yellow));
        rig.bridge->answer = track("A", "B", "C");
        MediaService service(rig.platform());
        QTRY_COMPARE(colourOf(service.artwork()), QColor(Qt::yellow));

        // From here on the runner keeps cover answers back until release(), which leaves the
        // request for the next track open.
        rig.runner->holdData(true);
        rig.bridge->answer = track("A", "B", "Other album");
        service.refresh();
        // Waits until the request for "Other album" is really out; otherwise there would be no
        // late answer to drop further down.
        QTRY_COMPARE(rig.runner->ran().count(musicArtworkScript), 2);
        // The yellow cover must go as soon as the track changes, not when the next cover comes, or
        // it would be shown with the wrong album.
        QVERIFY(service.artwork().isNull());

        QVariantMap withCover = track("X", "Y", "Z");
        withCover.insert(dataKey, png(Qt::red));
        rig.bridge->answer = withCover;
        service.refresh();
        QTRY_COMPARE(colourOf(service.artwork()), QColor(Qt::red));

        rig.runner->release();  // the late Music cover
        // Time for the late yellow cover to arrive. It belongs to A, B, "Other album" while X, Y,
        // Z is shown, so red has to stay.
        QTest::qWait(100);
        QCOMPARE(colourOf(service.artwork()), QColor(Qt::red));
        rig.runner->holdData(false);
    }

    void coverFromSpotifyIsDownloaded()
    {
        LoopbackHttpServer server;
        server.serve("/cover", png(Qt::magenta));
        server.serveHuge("/huge");
        Rig rig;
        // No system information, so the service turns to Spotify's script, whose fourth part
        // carries the cover address.
        rig.bridge->answer = std::nullopt;
        rig.workspace->runningIds = {spotifyId};
        rig.runner->setText(spotifyTrackScript, "S|||T|||U|||" + server.url("/cover").toString() + "|||playing");
        MediaService service(rig.platform());
        QTRY_COMPARE(colourOf(service.artwork()), QColor(Qt::magenta));
        QCOMPARE(service.playerName(), QStringLiteral("Spotify"));

        // A cover address behind endless data is given up at the cap; the track stays, without cover.
        rig.runner->setText(spotifyTrackScript, "S2|||T|||U|||" + server.url("/huge").toString() + "|||playing");
        service.refresh();
        QTRY_COMPARE(service.title(), QStringLiteral("S2"));
        // Makes sure the download has begun, so that the missing cover below comes from giving up
        // and not from never asking.
        QTRY_COMPARE(server.requests("/huge"), 1);
        QTest::qWait(300);
        // Also shows that the magenta cover of the previous track is not kept when the new one
        // fails.
        QVERIFY(service.artwork().isNull());
        // The server counts what it could send. Less than a quarter of the full size means the
        // client closed the connection instead of reading to the end and discarding the data.
        QVERIFY(server.hugeBytesSent() < LoopbackHttpServer::hugeSize / 4);
    }

    void commandsGoThroughTheBridge_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<qint64>("command");
        // The column holds qint64 and the row operator checks types, so a bare 2, being an int,
        // would be refused.
        QTest::newRow("play/pause") << 0 << qint64(2);
        QTest::newRow("next") << 1 << qint64(4);
        QTest::newRow("previous") << 2 << qint64(5);
    }

    void commandsGoThroughTheBridge()
    {
        QFETCH(int, operation);
        QFETCH(qint64, command);
        Rig rig;
        rig.bridge->answer = track("A", "B", "C", 1.0);
        MediaService service(rig.platform());
        // Play/pause has to start from a known playing state, or the flip checked below could not
        // be told from the idle state.
        QTRY_VERIFY(service.isPlaying());
        // Read before the command, so that the one extra fetch can be put down to the follow-up
        // timer. It fires after 350 ms, well ahead of the 2000 ms refresh.
        const int fetches = rig.bridge->fetches;

        if (operation == 0)
            service.playPause();
        else if (operation == 1)
            service.next();
        else
            service.previous();
        QCOMPARE(rig.bridge->commands, QList<qint64>{command});
        QVERIFY(rig.runner->ran().isEmpty());
        // Play/pause flips at once; the refresh 0.35 s later puts back what the player says.
        QCOMPARE(service.isPlaying(), operation != 0);
        QVERIFY(service.followUpTimer().isActive());
        QTRY_COMPARE(rig.bridge->fetches, fetches + 1);
        // The bridge still answers with rate 1.0, so after play/pause the state goes from true to
        // false and back to true here.
        QTRY_VERIFY(service.isPlaying());
    }

    void commandsGoByScriptWithoutTheBridge_data()
    {
        QTest::addColumn<QStringList>("running");
        QTest::addColumn<QString>("spotifyAnswer");
        QTest::addColumn<QString>("expectedScript");
        // With no track shown the command still needs a target, and Music is the default. Once a
        // player is shown, its name goes into the script instead.
        QTest::newRow("no player known: Music") << QStringList() << QString() << u"tell application \"Music\" to playpause"_s;
        QTest::newRow("Spotify shown") << QStringList{spotifyId} << u"S|||T|||U||||||paused"_s
                                       << u"tell application \"Spotify\" to playpause"_s;
    }

    void commandsGoByScriptWithoutTheBridge()
    {
        QFETCH(QStringList, running);
        QFETCH(QString, spotifyAnswer);
        QFETCH(QString, expectedScript);
        Rig rig;
        // The service still sends its fetch in this state, as the count below shows, but commands
        // must take the script path.
        rig.bridge->available = false;
        rig.workspace->runningIds = running;
        rig.runner->setText(spotifyTrackScript, spotifyAnswer);
        MediaService service(rig.platform());
        QTRY_COMPARE(rig.bridge->fetches, 1);
        // Only the Spotify row has a visible result to wait for. Without it, playPause() could run
        // too early and go to the default player.
        if (!spotifyAnswer.isEmpty())
            QTRY_COMPARE(service.playerName(), QStringLiteral("Spotify"));
        else
            QTest::qWait(20);

        service.playPause();
        // Both rows start as not playing, one idle and one paused, so the flip gives true at once,
        // before a script has reported back.
        QVERIFY(service.isPlaying());
        QTRY_VERIFY(rig.runner->ran().contains(expectedScript));
        QVERIFY(rig.bridge->commands.isEmpty());
    }

    // At most one system request is out; a change announcement is a refresh.
    void oneRequestAtATime()
    {
        Rig rig;
        // The bridge keeps its answers back until releaseHeld(), so the constructor's request
        // stays open during the calls below.
        rig.bridge->holdFetches = true;
        rig.bridge->answer = track("A", "B", "C");
        MediaService service(rig.platform());
        QCOMPARE(rig.bridge->fetches, 1);
        service.refresh();
        rig.bridge->announce();
        QCOMPARE(rig.bridge->fetches, 1);

        // The answer is delivered within this call, which is why the title is compared without
        // polling. It also frees the service for the next request.
        rig.bridge->releaseHeld();
        QCOMPARE(service.title(), QStringLiteral("A"));
        rig.bridge->announce();
        QCOMPARE(rig.bridge->fetches, 2);
    }

    void everyAssignmentIsAnnounced()
    {
        Rig rig;
        // Holding the constructor's fetch leaves time to attach the spies before the first track
        // is assigned.
        rig.bridge->holdFetches = true;
        rig.bridge->answer = track("A", "B", "C");
        MediaService service(rig.platform());
        QSignalSpy changes(&service, &MediaService::changed);
        QSignalSpy titles(&service, &MediaService::titleChanged);
        rig.bridge->releaseHeld();
        const int first = changes.count();
        // Taking on one track emits changed() at least six times; a lower bound leaves room for
        // further properties.
        QVERIFY(first >= 6);
        service.refresh();
        rig.bridge->releaseHeld();  // the same values again
        // One signal per answer, although the title was "A" both times: setters must not stay
        // silent on equal values.
        QCOMPARE(titles.count(), 2);
        QVERIFY(changes.count() >= first + 6);
    }

    void answerAfterTheServiceIsGone()
    {
        Rig rig;
        rig.bridge->holdFetches = true;
        rig.bridge->answer = track("A", "B", "C");
        // Held by pointer so that it can be destroyed while its request is still open. The rig
        // keeps the bridge, and with it the waiting answer, alive.
        auto service = std::make_unique<MediaService>(rig.platform());
        service.reset();
        // There is nothing to compare: the test passes if the late answer does not reach into the
        // destroyed service.
        rig.bridge->releaseHeld();
    }

    void withoutBridgeOrRunner()
    {
        // A default platform carries none of the fakes, so refresh and commands must cope with
        // having nobody to ask.
        NyroPlatform platform;
        MediaService service(platform);
        service.refresh();
        service.playPause();
        service.next();
        QTest::qWait(50);
        QVERIFY(!service.hasTrack());
        QCOMPARE(service.title(), QStringLiteral("Nothing playing"));
    }
};

// Supplies main() with an application object, which the timers and QTRY waits need. The moc
// include below belongs to it: a Q_OBJECT class defined in a .cpp has its meta-object code
// compiled in there.
QTEST_MAIN(TestMediaService)
#include "tst_mediaservice.moc"
