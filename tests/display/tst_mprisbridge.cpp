/*
 * Runs the MPRIS bridge and the media service against player processes that the tests start and
 * steer themselves. A test builds a Rig, starts players on its bus, sends them text commands such
 * as "status Playing", and polls the service until title, play state or cover match. Commands go
 * the other way, from the service to the player, whose calls() list shows what arrived. Results
 * come asynchronously, so a value that should change is awaited with the QTRY macros, while one
 * that should stay is compared after settle() or a fixed wait. The Rig comes before its players,
 * which are started on its bus.
 */
#include "core/nowplaying/MediaService.h"
#include "LoopbackHttpServer.h"
#include "platform/linux/NyroLinuxScriptRunner.h"
#include "platform/linux/mpris/NyroMprisBridge.h"
#include "PrivateSessionBus.h"
#include "RecordingWorkspace.h"
#include "TestMprisPlayer.h"

#include <QBuffer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Builds one command line for the player: the word meta, a space, then the entries as JSON.
// Compact form keeps the JSON free of line breaks, so a title A becomes meta {"xesam:title":"A"}.
QString meta(const QVariantMap &entries)
{
    return u"meta "_s + QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(entries)).toJson(QJsonDocument::Compact));
}

// The artist is B and the album C unless more says otherwise, so a test names just the values it
// cares about.
QString track(const QString &title, const QVariantMap &more = {})
{
    QVariantMap entries{{"xesam:title", title}, {"xesam:artist", QStringList{"B"}}, {"xesam:album", "C"}};
    // Inserting a map replaces the values of keys already there, so entries in more win over the
    // defaults.
    entries.insert(more);
    return meta(entries);
}

// One pixel is enough, since the covers made here have a single colour. A null image gives an
// invalid colour, which differs from any real one, so a QTRY_COMPARE keeps waiting until the cover
// is there.
QColor colourOf(const QImage &image)
{
    return image.isNull() ? QColor() : image.pixelColor(0, 0);
}

// PNG keeps colours exactly, so a decoded cover can be compared with the colour it was filled
// with.
QByteArray png(QColor colour)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// The bridge and the service against players of the tests' own on a private session bus: several
// players, odd values, covers by file and by web address, a player that never answers.
class TestMprisBridge : public QObject {
    Q_OBJECT

    // One private bus, bridge and service per test, so that no player outlives its test.
    struct Rig {
        // Members are destroyed in reverse order: the service goes first, then the Rig's hold on
        // the bridge, then the bus both depend on. Keep the bus on top.
        PrivateSessionBus bus;
        std::shared_ptr<NyroMprisBridge> bridge = std::make_shared<NyroMprisBridge>(bus.connection());
        std::unique_ptr<MediaService> service;

        Rig()
        {
            // The bridge is shared between the platform and the Rig, so a test can also call it
            // directly and read its counters while the service uses it.
            NyroPlatform platform;
            platform.mediaBridge = bridge;
            platform.scriptRunner = std::make_shared<NyroLinuxScriptRunner>();
            platform.workspace = std::make_shared<RecordingWorkspace>();
            service = std::make_unique<MediaService>(platform);
        }

        // Waits for two refreshes that end after this call: the second one began after it, so it read
        // whatever the players showed at the call. Every refresh assigns the title.
        bool settle()
        {
            // Counts signals rather than comparing titles, because a refresh that finds the same
            // title must count too. If titleChanged were emitted just for a different title, this
            // wait would run into its time-out.
            QSignalSpy titles(service.get(), &MediaService::titleChanged);
            // Example: a refresh already under way at the call ends as count 1 and may carry old
            // values; the next one starts afterwards and ends as count 2. The result is false if
            // that takes more than 15 s.
            return QTest::qWaitFor([&] {
                service->refresh();  // ignored while one is under way
                return titles.count() >= 2;
            }, 15000);
        }
    };

private slots:
    // Pins down what a caller of fetchNowPlaying may rely on: the completion runs after the call
    // has returned, exactly once, on the calling thread, with or without a player.
    void completionRunsOnceAndLater()
    {
        Rig rig;
        QVERIFY(rig.bus.isValid());
        QVERIFY(rig.bridge->isAvailable());
        for (bool withPlayer : {false, true}) {
            std::unique_ptr<TestMprisPlayer> player;
            if (withPlayer) {
                player = std::make_unique<TestMprisPlayer>(rig.bus, u"nyrotest"_s);
                QVERIFY(player->send(track(u"A"_s)));
                // The service has the title, so the bridge has found the player before it is asked
                // directly below. Without this wait the fetch could still come back empty.
                QTRY_COMPARE(rig.service->title(), u"A"_s);
            }
            int calls = 0;
            std::optional<QVariantMap> received;
            QThread *thread = nullptr;
            rig.bridge->fetchNowPlaying([&](std::optional<QVariantMap> info) {
                ++calls;
                received = info;
                thread = QThread::currentThread();
            });
            // Still 0 right after the call: the completion needs the event loop, which first turns
            // in the QTRY below.
            QCOMPARE(calls, 0);
            QTRY_COMPARE(calls, 1);
            QCOMPARE(thread, QThread::currentThread());
            QCOMPARE(received.has_value(), withPlayer);
            // Leaves 50 ms of event loop for a second, unwanted completion to show itself.
            QTest::qWait(50);
            QCOMPARE(calls, 1);
        }
    }

    void withoutABusEverythingIsQuiet()
    {
        // No connection was opened under this name, so Qt hands back one that is not connected.
        NyroMprisBridge bridge(QDBusConnection(u"nyro-no-such-connection"_s));
        QVERIFY(!bridge.isAvailable());
        int calls = 0;
        bool empty = false;
        // The completion has to come even without a bus, later and empty as with no player, or a
        // caller waiting for it would hang.
        bridge.fetchNowPlaying([&](std::optional<QVariantMap> info) {
            ++calls;
            empty = !info.has_value();
        });
        QCOMPARE(calls, 0);
        QTRY_COMPARE(calls, 1);
        QVERIFY(empty);
        bridge.sendMediaCommand(NyroMediaBridge::togglePlayPauseCommand);
        // The command must be dropped before any D-Bus call is made, so the counter stays at 0.
        QCOMPARE(bridge.callsMade(), quint64(0));
    }

    // Any suffix is a player, a browser's per-process name included, and a process owning two names
    // is one player; it is forgotten as soon as it leaves the bus.
    void followsAPlayerUntilItLeaves_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("plain name") << u"nyrotest"_s << QStringList();
        QTest::newRow("browser instance") << u"chromium.instance4242"_s << QStringList();
        // The arguments make the same process own a second name, so two bus names lead to one
        // player.
        QTest::newRow("two names, one process") << u"vlc"_s << QStringList{"--also", "vlc.instance4242"};
    }

    void followsAPlayerUntilItLeaves()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, arguments);
        Rig rig;
        TestMprisPlayer player(rig.bus, name, arguments);
        QVERIFY(player.isReady());
        // Two artists in the list come out as one text, "B, C".
        QVERIFY(player.send(meta({{"xesam:title", "A"}, {"xesam:artist", QStringList{"B", "C"}}, {"xesam:album", "D"}})));
        QVERIFY(player.send(u"status Playing"_s));

        QTRY_COMPARE(rig.service->title(), u"A"_s);
        // Artist and album are compared without waiting, because they have to arrive together with
        // the title. The status was a separate command and may come a refresh later, so it is
        // awaited.
        QCOMPARE(rig.service->artist(), u"B, C"_s);
        QCOMPARE(rig.service->album(), u"D"_s);
        QTRY_VERIFY(rig.service->isPlaying());
        QTRY_COMPARE(rig.service->playerName(), u"Test Player"_s); // its Identity
        QVERIFY(rig.service->hasTrack());

        player.quit();
        QTRY_VERIFY(!rig.service->hasTrack());
        // With no player left, the title and artist fall back to placeholder texts, while the
        // player's name becomes empty.
        QCOMPARE(rig.service->title(), u"Nothing playing"_s);
        QCOMPARE(rig.service->artist(), u"Open Music or Spotify"_s);
        QCOMPARE(rig.service->playerName(), QString());
        bool answered = false;
        // The flag turns true just for an empty answer, so a bridge that still reports the
        // departed player fails the wait below.
        rig.bridge->fetchNowPlaying([&](std::optional<QVariantMap> info) { answered = !info.has_value(); });
        QTRY_VERIFY(answered);
    }

    void aPlayingPlayerWinsElseTheLatestChange()
    {
        Rig rig;
        TestMprisPlayer first(rig.bus, u"first"_s);
        TestMprisPlayer second(rig.bus, u"second"_s);
        QVERIFY(first.isReady() && second.isReady());
        QVERIFY(first.send(track(u"First"_s)));
        QVERIFY(first.send(u"status Paused"_s));
        QVERIFY(second.send(track(u"Second"_s)));
        QVERIFY(second.send(u"status Playing"_s));
        // Both players have a track by now; the playing one is chosen over the paused one.
        QTRY_COMPARE(rig.service->title(), u"Second"_s);

        // The first one changes its track while paused: the playing one still wins.
        QVERIFY(first.send(track(u"First again"_s)));
        // The title is expected to stay as it is, so a QTRY would pass at once on the old value.
        // Two full refreshes prove that the new track was read and passed over.
        QVERIFY(rig.settle());
        QCOMPARE(rig.service->title(), u"Second"_s);

        // The second is paused before the first starts, so the commands end with a single player
        // playing and the expected winner is clear.
        QVERIFY(second.send(u"status Paused"_s));
        QVERIFY(first.send(u"status Playing"_s));
        QTRY_COMPARE(rig.service->title(), u"First again"_s);
        QTRY_VERIFY(rig.service->isPlaying());

        // Both paused: the one whose state changed last. The pause is seen first, so that the two changes
        // from two processes cannot arrive the other way round on a busy machine.
        QVERIFY(first.send(u"status Paused"_s));
        QTRY_VERIFY(!rig.service->isPlaying());
        // New metadata alone counts as a change of state, even though the player stays paused.
        QVERIFY(second.send(track(u"Second again"_s)));
        QTRY_COMPARE(rig.service->title(), u"Second again"_s);
        QVERIFY(!rig.service->isPlaying());

        // The latest player leaves, and the choice falls back to the one that remains, with the
        // track it had before.
        second.quit();
        QTRY_COMPARE(rig.service->title(), u"First again"_s);

        // A player that opens with nothing to show is no change of state.
        TestMprisPlayer empty(rig.bus, u"empty"_s);
        QVERIFY(empty.isReady());
        // The empty player is the newest on the bus, so these refreshes show that arriving last is
        // not enough to be chosen.
        QVERIFY(rig.settle());
        QCOMPARE(rig.service->title(), u"First again"_s);
    }

    void oddValues_data()
    {
        QTest::addColumn<QVariantMap>("metadata");
        QTest::addColumn<QString>("status");
        // An empty rate sends no rate command and leaves the player's own setting; "none" and
        // "text" are passed on as words of the command.
        QTest::addColumn<QString>("rate");
        QTest::addColumn<int>("extraKeys");
        QTest::addColumn<QString>("title");   // empty: no track
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("album");
        QTest::addColumn<bool>("playing");

        const QVariantMap plain{{"xesam:title", "A"}, {"xesam:artist", QStringList{"B"}}, {"xesam:album", "C"}};
        // Copies the plain track and replaces one value, so a row differs from a sane track in a
        // single key.
        auto with = [&plain](const QString &key, const QVariant &value) {
            QVariantMap m = plain;
            m.insert(key, value);
            return m;
        };
        // A title that is not text means no track at all, even when the status is Playing and
        // artist and album are fine.
        QTest::newRow("title a number") << with("xesam:title", 42) << u"Playing"_s << u""_s << 0 << u""_s << u""_s << u""_s << false;
        QTest::newRow("title a list") << with("xesam:title", QStringList{"A"}) << u"Playing"_s << u""_s << 0 << u""_s << u""_s << u""_s << false;
        QTest::newRow("no title") << QVariantMap{{"xesam:artist", QStringList{"B"}}} << u"Playing"_s << u""_s << 0 << u""_s << u""_s << u""_s << false;
        // A single text is accepted where the artist should be a list.
        QTest::newRow("artist one text") << with("xesam:artist", "Solo") << u"Playing"_s << u""_s << 0 << u"A"_s << u"Solo"_s << u"C"_s << true;
        QTest::newRow("artist empty list") << with("xesam:artist", QVariantList()) << u"Playing"_s << u""_s << 0 << u"A"_s << u"Unknown artist"_s << u"C"_s << true;
        // Entries that are not text are left out and the rest joined: B, 5, D gives "B, D". When
        // nothing usable remains, the artist reads "Unknown artist".
        QTest::newRow("artist mixed list") << with("xesam:artist", QVariantList{"B", 5, "D"}) << u"Playing"_s << u""_s << 0 << u"A"_s << u"B, D"_s << u"C"_s << true;
        QTest::newRow("artist a number") << with("xesam:artist", 5) << u"Playing"_s << u""_s << 0 << u"A"_s << u"Unknown artist"_s << u"C"_s << true;
        // An album of the wrong type becomes empty and does not cost the track its title or
        // artist.
        QTest::newRow("album a list") << with("xesam:album", QStringList{"C"}) << u"Playing"_s << u""_s << 0 << u"A"_s << u"B"_s << u""_s << true;
        // The rate can turn Playing into not playing when it is 0, but a missing or non-numeric
        // rate leaves the status to decide. A rate of 1 does not make a paused player play.
        QTest::newRow("no rate, playing") << plain << u"Playing"_s << u"none"_s << 0 << u"A"_s << u"B"_s << u"C"_s << true;
        QTest::newRow("rate as text, playing") << plain << u"Playing"_s << u"text"_s << 0 << u"A"_s << u"B"_s << u"C"_s << true;
        QTest::newRow("rate 0, playing") << plain << u"Playing"_s << u"0"_s << 0 << u"A"_s << u"B"_s << u"C"_s << false;
        QTest::newRow("rate 1, paused") << plain << u"Paused"_s << u"1"_s << 0 << u"A"_s << u"B"_s << u"C"_s << false;
        QTest::newRow("empty status") << plain << u""_s << u"1"_s << 0 << u"A"_s << u"B"_s << u"C"_s << false;
        QTest::newRow("thousands of keys") << plain << u"Playing"_s << u""_s << 5000 << u"A"_s << u"B"_s << u"C"_s << true;
    }

    void oddValues()
    {
        QFETCH(QVariantMap, metadata);
        QFETCH(QString, status);
        QFETCH(QString, rate);
        QFETCH(int, extraKeys);
        QFETCH(QString, title);
        QFETCH(QString, artist);
        QFETCH(QString, album);
        QFETCH(bool, playing);

        Rig rig;
        TestMprisPlayer player(rig.bus, u"odd"_s);
        QVERIFY(player.isReady());
        QVERIFY(player.send(meta(metadata)));
        if (extraKeys)
            QVERIFY(player.send(u"bulk %1"_s.arg(extraKeys)));
        if (!rate.isEmpty())
            QVERIFY(player.send(u"rate "_s + rate));
        // An empty status is sent as the bare word, with no space after it.
        QVERIFY(player.send(status.isEmpty() ? u"status"_s : u"status "_s + status));
        // Needed above all for the rows without a track: that is also how the service starts, so
        // an earlier check would pass before anything was read.
        QVERIFY(rig.settle());
        if (title.isEmpty()) {
            QVERIFY(!rig.service->hasTrack());
            QCOMPARE(rig.service->title(), u"Nothing playing"_s);
        } else {
            // On a loaded machine a refresh may pass over a player slow to answer; the next one finds it.
            QTRY_COMPARE_WITH_TIMEOUT(rig.service->title(), title, 15000);
            QCOMPARE(rig.service->isPlaying(), playing);
            QCOMPARE(rig.service->artist(), artist);
            QCOMPARE(rig.service->album(), album);
        }
        // Whatever came before, the player is still followed.
        QVERIFY(player.send(meta({{"xesam:title", "Sane"}})));
        QTRY_COMPARE(rig.service->title(), u"Sane"_s);
    }

    void coverByAddress_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QColor>("colour");  // invalid: no cover
        QTest::newRow("file") << u"file"_s << QColor(Qt::red);
        // Regression: the host stayed in the path, so these never loaded and were retried every 10 s.
        QTest::newRow("file at localhost") << u"localhost"_s << QColor(Qt::red);
        QTest::newRow("web") << u"web"_s << QColor(Qt::blue);
        QTest::newRow("missing file") << u"missing"_s << QColor();
        QTest::newRow("file of no picture") << u"garbage"_s << QColor();
        // Opening a pipe for reading normally blocks until a writer comes, and none does here, so
        // a plain open would hang the loader.
        QTest::newRow("named pipe") << u"pipe"_s << QColor();
        QTest::newRow("200 MB file") << u"hugefile"_s << QColor();
        QTest::newRow("200 MB download") << u"hugeweb"_s << QColor();
        QTest::newRow("web answer never comes") << u"silentweb"_s << QColor();
        QTest::newRow("other scheme") << u"ftp"_s << QColor();
    }

    void coverByAddress()
    {
        QFETCH(QString, kind);
        QFETCH(QColor, colour);
        QTemporaryDir dir;
        // Declared before the Rig and so destroyed after it: a download still under way when the
        // test ends keeps its server.
        LoopbackHttpServer server;
        // The web cover is blue and the local ones red, so the colour also tells which source was
        // loaded.
        server.serve(u"/cover.png"_s, png(Qt::blue));
        server.serveHuge(u"/huge.png"_s);
        server.serveSilence(u"/silent.png"_s);

        QString address;
        // The localhost row uses a name with a space, which reads cover%20art.png in the encoded
        // address, so the path must be decoded as well as freed of its host.
        const QString path = dir.filePath(kind == u"localhost" ? u"cover art.png"_s : u"cover.png"_s);
        if (kind == u"file" || kind == u"localhost") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(png(Qt::red)) > 0);
        } else if (kind == u"garbage") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(QByteArray(4096, 'x')) > 0);
        } else if (kind == u"pipe") {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == u"hugefile") {
            QFile file(path);
            // Setting the size gives the file its 200 MB without writing that much data.
            QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(200LL * 1024 * 1024));
        }
        // Kinds not named in this chain, "missing" among them, end in the last branch with a plain
        // file address; for "missing" nothing was created at that path.
        if (kind == u"web")
            address = server.url(u"/cover.png"_s).toString();
        else if (kind == u"hugeweb")
            address = server.url(u"/huge.png"_s).toString();
        else if (kind == u"silentweb")
            address = server.url(u"/silent.png"_s).toString();
        else if (kind == u"ftp")
            address = u"ftp://127.0.0.1/cover.png"_s;
        else if (kind == u"localhost")
            address = u"file://localhost"_s + QUrl::fromLocalFile(path).path(QUrl::FullyEncoded);
        else
            address = QUrl::fromLocalFile(path).toString();

        Rig rig;
        TestMprisPlayer player(rig.bus, u"covers"_s);
        QVERIFY(player.isReady());
        QVERIFY(player.send(track(u"A"_s, {{"mpris:artUrl", address}})));
        QVERIFY(player.send(u"status Playing"_s));
        QTRY_COMPARE(rig.service->title(), u"A"_s);

        if (colour.isValid()) {
            QTRY_COMPARE(colourOf(rig.service->artwork()), colour);
            // Quiet refreshes reuse the cover: nothing is loaded again.
            const int loads = rig.bridge->artworkLoads();
            QVERIFY(rig.settle());
            // The count of loads, not the picture, shows the reuse: a cover fetched again would
            // look just the same.
            QCOMPARE(rig.bridge->artworkLoads(), loads);
            QCOMPARE(colourOf(rig.service->artwork()), colour);
        } else {
            // Refreshes before and after a pause give a late or repeated load time to show up
            // before the cover is checked to be still absent.
            QVERIFY(rig.settle());
            QTest::qWait(200);
            QVERIFY(rig.settle());
            QVERIFY(rig.service->artwork().isNull());
            QCOMPARE(rig.service->title(), u"A"_s);
            // Matters for the huge download: the transfer must be broken off before a quarter of
            // it was sent, not read to the end and then rejected.
            QVERIFY(server.hugeBytesSent() < LoopbackHttpServer::hugeSize / 4);
        }
        // The player is still followed, whatever its cover did.
        QVERIFY(player.send(track(u"After"_s)));
        QTRY_COMPARE(rig.service->title(), u"After"_s);
    }

    // A player that stops answering delays one refresh by the call's time-out and is then passed over.
    void aSilentPlayerDoesNotStopRefreshes()
    {
        Rig rig;
        TestMprisPlayer good(rig.bus, u"good"_s);
        TestMprisPlayer silent(rig.bus, u"silent"_s);
        QVERIFY(good.isReady() && silent.isReady());
        QVERIFY(good.send(track(u"Good"_s)));
        QVERIFY(good.send(u"status Paused"_s));
        // The good player is known before the other goes silent, so what follows tests a running
        // service and not its start.
        QTRY_COMPARE(rig.service->title(), u"Good"_s);

        // Silence comes before the track, so the bridge cannot read "Silent". Being Playing, that
        // player would win over the paused one if it answered.
        QVERIFY(silent.send(u"silent"_s));
        QVERIFY(silent.send(track(u"Silent"_s)));
        QVERIFY(silent.send(u"status Playing"_s));
        // This may pass at once, as the title is already Good. The two changes after it are the
        // real proof: each needs a new refresh that got past the silent player, within three
        // time-outs.
        QTRY_COMPARE_WITH_TIMEOUT(rig.service->title(), u"Good"_s, 3 * NyroMprisBridge::callTimeoutMs);
        QVERIFY(good.send(track(u"Good again"_s)));
        QTRY_COMPARE_WITH_TIMEOUT(rig.service->title(), u"Good again"_s, 3 * NyroMprisBridge::callTimeoutMs);
        QVERIFY(good.send(track(u"Good once more"_s)));
        QTRY_COMPARE_WITH_TIMEOUT(rig.service->title(), u"Good once more"_s, 3 * NyroMprisBridge::callTimeoutMs);
    }

    void commandsReachThePlayer()
    {
        Rig rig;
        TestMprisPlayer player(rig.bus, u"remote"_s);
        QVERIFY(player.isReady());
        QVERIFY(player.send(track(u"A"_s)));
        QVERIFY(player.send(u"status Playing"_s));
        QTRY_VERIFY(rig.service->isPlaying());

        rig.service->playPause();
        // The service flips its state at once, without waiting for the player's answer.
        QVERIFY(!rig.service->isPlaying());
        QTRY_COMPARE(player.calls(), QStringList{"PlayPause"});
        rig.service->next();
        rig.service->previous();
        // The inner parentheses keep the commas of the braced list from being read as further
        // macro arguments. The list also fixes the order in which the calls arrive.
        QTRY_COMPARE(player.calls(), (QStringList{"PlayPause", "Next", "Previous"}));
        // The player really paused: the refreshes agree with the flip.
        QTest::qWait(2 * MediaService::commandFollowUpMs);
        QVERIFY(!rig.service->isPlaying());
    }
};

QTEST_MAIN(TestMprisBridge)
#include "tst_mprisbridge.moc"
