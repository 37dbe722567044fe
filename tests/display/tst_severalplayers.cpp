/*
 * Runs the media service against several MPRIS players at once and checks which one it shows,
 * follows and steers. Most tests build a fresh bus, bridge and service, start scripted players or
 * a real mpv on that bus, wait until the service shows the expected title, then change one player
 * and check the title, the player list and the calls the players received. Titles are recorded as
 * they change, so a wrong one that appears only briefly still fails a test. The last test starts
 * the built program instead and reads its JSON state. The tone file and plugin path found during
 * setup are shared by the mpv rows.
 */
#include "core/nowplaying/MediaService.h"
#include "media/NyroPlayerPicker.h"
#include "platform/linux/NyroLinuxScriptRunner.h"
#include "platform/linux/mpris/NyroMprisBridge.h"
#include "PrivateSessionBus.h"
#include "RecordingWorkspace.h"
#include "TestMprisPlayer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

namespace {

// Builds the one-line command that gives a scripted player its metadata. track("Song") yields:
// meta {"xesam:album":"C","xesam:artist":["B"],"xesam:title":"Song"}. Only the title varies, so
// the tests tell players apart by title alone. The tests send "meta {}" directly when a player has
// to lose its track.
QString track(const QString &title)
{
    const QVariantMap entries{{"xesam:title", title}, {"xesam:artist", QStringList{"B"}}, {"xesam:album", "C"}};
    return u"meta "_s + QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(entries)).toJson(QJsonDocument::Compact));
}

// Written into the tone's title tag by initTestCase and later compared with the title the service
// reports, so both sides must use this one constant.
const QString mpvTitle = u"Nyro Tone"_s;

} // namespace

// Several real players on a private session bus, mpv with its MPRIS plugin among them: the one shown
// when the shown one stops, players that are ignored, and a player picked by hand.
class TestSeveralPlayers : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Lies inside m_dir, so it is deleted together with the test object.
    QString m_tone;
    QString m_plugin;

    // The order of the members matters: the bridge is built from the bus connection, so the bus
    // comes first, and on destruction the service goes before the bridge member and the bus. Each
    // test function call builds its own Rig, so no player or ignore list carries over from one
    // data row to the next.
    struct Rig {
        PrivateSessionBus bus;
        std::shared_ptr<NyroMprisBridge> bridge = std::make_shared<NyroMprisBridge>(bus.connection());
        std::unique_ptr<MediaService> service;
        // Every title the service showed since watch().
        QStringList titles;

        Rig()
        {
            NyroPlatform platform;
            platform.mediaBridge = bridge;
            platform.scriptRunner = std::make_shared<NyroLinuxScriptRunner>();
            platform.workspace = std::make_shared<RecordingWorkspace>();
            service = std::make_unique<MediaService>(platform);
            // With the service as context object the connection ends when the service does. The
            // lambda holds this, so a Rig has to stay where it was constructed.
            QObject::connect(service.get(), &MediaService::titleChanged, service.get(),
                             [this] { titles.append(service->title()); });
        }

        // Drops the titles collected while the players were set up, so that later checks on the
        // list cover only the change under test.
        void watch() { titles.clear(); }

        // Two refreshes that end after this call: the second one read what the players showed at the call.
        bool settle()
        {
            // Counts titleChanged signals while asking for a refresh on each poll. One signal is
            // not enough, because a refresh already under way at the call may deliver older data.
            // This relies on titleChanged also arriving when the title stays the same; without two
            // signals in 15 seconds the result is false.
            QSignalSpy spy(service.get(), &MediaService::titleChanged);
            return QTest::qWaitFor([&] {
                service->refresh();
                return spy.count() >= 2;
            }, 15000);
        }

        QStringList names() const
        {
            QStringList list;
            for (const NyroMediaPlayer &player : service->players())
                list.append(player.name);
            return list;
        }
    };

    // mpv playing (or paused) the tagged tone on the rig's bus.
    std::unique_ptr<QProcess> startMpv(const Rig &rig, bool paused)
    {
        auto mpv = std::make_unique<QProcess>();
        // Puts mpv and its plugin on the private bus instead of the desktop's own session bus.
        mpv->setProcessEnvironment(rig.bus.environment());
        // The user's mpv configuration is left out, and the null audio output means no sound
        // device is needed. With idle off, mpv exits at the end of its file instead of staying on
        // the bus with nothing loaded.
        QStringList arguments{u"--no-config"_s, u"--script="_s + m_plugin, u"--no-video"_s, u"--ao=null"_s,
                              u"--no-terminal"_s, u"--idle=no"_s};
        if (paused)
            arguments.append(u"--pause"_s);
        mpv->start(u"mpv"_s, arguments + QStringList{m_tone});
        // Null tells the caller that mpv could not be started. A non-null result only means the
        // process runs; the plugin may not be on the bus yet, so callers go on to wait for the
        // title or for mpvIsListed().
        if (!mpv->waitForStarted())
            return {};
        return mpv;
    }

    static void stopMpv(std::unique_ptr<QProcess> &mpv)
    {
        // Rows without mpv pass a null pointer, and pickingAPlayer() may call this twice. The
        // reset below makes the second call do nothing.
        if (!mpv)
            return;
        mpv->terminate();
        mpv->waitForFinished(10000);
        mpv.reset();
    }

    static bool mpvIsListed(const Rig &rig)
    {
        // Asks the bridge and not the service, because the service leaves ignored players out of
        // its list. This is how a test can tell that mpv has arrived even when it must not be
        // shown.
        for (const NyroMediaPlayer &player : rig.bridge->players()) {
            if (player.name.contains(u"mpv"_s, Qt::CaseInsensitive))
                return true;
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        // A failed check in initTestCase keeps Qt Test from running the test functions, so a
        // missing tool shows up as one clear failure and not as a series of timeouts.
        QVERIFY2(!QStandardPaths::findExecutable(u"mpv"_s).isEmpty(), "mpv is not installed");
        // The first path that exists wins.
        for (const QString &candidate : {u"/usr/lib/mpv-mpris/mpris.so"_s, u"/etc/mpv/scripts/mpris.so"_s}) {
            if (QFile::exists(candidate)) {
                m_plugin = candidate;
                break;
            }
        }
        QVERIFY2(!m_plugin.isEmpty(), "mpv-mpris is not installed");
        // Long enough that mpv never reaches its end (and reloads) during a test.
        m_tone = m_dir.filePath(u"tone.ogg"_s);
        QProcess ffmpeg;
        // Generates a 120 second sine tone and tags it with the title the tests look for. If
        // ffmpeg cannot be started, waitForFinished() returns false and the setup fails there.
        ffmpeg.start(u"ffmpeg"_s, {u"-loglevel"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s,
                                  u"-i"_s, u"sine=frequency=440:duration=120"_s,
                                  u"-metadata"_s, u"title="_s + mpvTitle, u"-metadata"_s, u"artist=Nyro Artist"_s, m_tone});
        QVERIFY(ffmpeg.waitForFinished(60000));
        QCOMPARE(ffmpeg.exitCode(), 0);
    }

    // Two play, one is paused; the one shown (it started playing last) pauses, stops or leaves: the other
    // playing one takes its place at once, never the paused one, and never the idle texts in between.
    void thePlayingOneTakesOver_data()
    {
        // The event picks the branch that changes the shown player, with "quit" handled by the
        // final else. The second column decides whether the player that should take over is
        // scripted or a real mpv.
        QTest::addColumn<QString>("event");
        QTest::addColumn<bool>("otherIsMpv");
        QTest::newRow("shown pauses") << u"pause"_s << false;
        QTest::newRow("shown stops") << u"stop"_s << false;
        QTest::newRow("shown stops and drops its track") << u"drop"_s << false;
        QTest::newRow("shown quits") << u"quit"_s << false;
        QTest::newRow("shown pauses, mpv plays") << u"pause"_s << true;
        QTest::newRow("shown quits, mpv plays") << u"quit"_s << true;
    }

    void thePlayingOneTakesOver()
    {
        QFETCH(QString, event);
        QFETCH(bool, otherIsMpv);
        Rig rig;
        // This player is here to be passed over: it has a track and could be shown, but it must
        // not win while another one plays.
        TestMprisPlayer paused(rig.bus, u"paused"_s, {"--identity", "Paused One"});
        QVERIFY(paused.isReady());
        QVERIFY(paused.send(track(u"Paused track"_s)));
        QVERIFY(paused.send(u"status Paused"_s));

        // Declared after the rig, so that they are destroyed before its bus. A failed QVERIFY
        // returns from the function at once, and the destructors then end the players.
        std::unique_ptr<QProcess> mpv;
        std::unique_ptr<TestMprisPlayer> other;
        QString otherTitle = mpvTitle;
        if (otherIsMpv) {
            mpv = startMpv(rig, false);
            QVERIFY(mpv);
        } else {
            other = std::make_unique<TestMprisPlayer>(rig.bus, u"other"_s, QStringList{"--identity", "Other"});
            QVERIFY(other->isReady());
            otherTitle = u"Other track"_s;
            QVERIFY(other->send(track(otherTitle)));
            QVERIFY(other->send(u"status Playing"_s));
        }
        QTRY_COMPARE_WITH_TIMEOUT(rig.service->title(), otherTitle, 15000);
        QTRY_VERIFY(rig.service->isPlaying());
        // mpv reports its playback state more than once while it opens its output; on a busy machine a
        // late report would make it the latest change after the shown player starts.
        if (otherIsMpv)
            QTest::qWait(1500);

        // Starts while the other one is still playing. The service is expected to move to the
        // player that began most recently, which makes this the one to lose in the next step.
        TestMprisPlayer shown(rig.bus, u"shown"_s, {"--identity", "Shown"});
        QVERIFY(shown.isReady());
        QVERIFY(shown.send(track(u"Shown track"_s)));
        QVERIFY(shown.send(u"status Playing"_s));
        QTRY_COMPARE(rig.service->title(), u"Shown track"_s);
        QTRY_COMPARE(rig.service->followedPlayerName(), u"Shown"_s);
        QCOMPARE(rig.service->players().size(), 3);

        rig.watch();
        if (event == u"pause") {
            QVERIFY(shown.send(u"status Paused"_s));
        } else if (event == u"stop") {
            QVERIFY(shown.send(u"status Stopped"_s));
        } else if (event == u"drop") {
            // The track goes first, while the status is still Playing, so for a moment the player
            // plays without a title. The list of recorded titles shows whether the idle text
            // slipped in then.
            QVERIFY(shown.send(u"meta {}"_s));
            QVERIFY(shown.send(u"status Stopped"_s));
        } else {
            shown.quit();
        }
        // Within one refresh, whatever brings the news first.
        QTRY_COMPARE_WITH_TIMEOUT(rig.service->title(), otherTitle, MediaService::refreshIntervalMs + 500);
        // The right title may appear and then be replaced by a later refresh, so it is checked
        // again once two more refreshes have ended.
        QVERIFY(rig.settle());
        QCOMPARE(rig.service->title(), otherTitle);
        QVERIFY(rig.service->isPlaying());
        // "Shown track" is allowed because a refresh may end before the news arrives. "Paused
        // track" or the idle title at any point fails, and the message lists the whole sequence.
        for (const QString &title : std::as_const(rig.titles))
            QVERIFY2(title == otherTitle || title == u"Shown track"_s, qPrintable(rig.titles.join(u" | "_s)));
        // The name mpv gives itself on the bus is not set by this test, so only the scripted
        // player's name is compared.
        if (!otherIsMpv)
            QCOMPARE(rig.service->followedPlayerName(), u"Other"_s);
        stopMpv(mpv);
    }

    // Nothing plays; the player that changed last stops and drops its track: the paused one with a
    // track is shown, not the idle texts.
    void aStoppedPlayerWithoutATrackStepsAside()
    {
        Rig rig;
        TestMprisPlayer paused(rig.bus, u"paused"_s, {"--identity", "Paused One"});
        TestMprisPlayer gone(rig.bus, u"gone"_s, {"--identity", "Gone"});
        QVERIFY(paused.isReady() && gone.isReady());
        QVERIFY(paused.send(track(u"Paused track"_s)));
        QVERIFY(paused.send(u"status Paused"_s));
        // Playing last makes this player both the shown one and the latest to change. Once it
        // stops without a track, being the latest must no longer be enough to keep it shown.
        QVERIFY(gone.send(track(u"Gone track"_s)));
        QVERIFY(gone.send(u"status Playing"_s));
        QTRY_COMPARE(rig.service->title(), u"Gone track"_s);

        rig.watch();
        QVERIFY(gone.send(u"meta {}"_s));
        QVERIFY(gone.send(u"status Stopped"_s));
        QTRY_COMPARE(rig.service->title(), u"Paused track"_s);
        QVERIFY(rig.settle());
        QCOMPARE(rig.service->title(), u"Paused track"_s);
        QVERIFY2(!rig.titles.contains(MediaService::idleTitle), qPrintable(rig.titles.join(u" | "_s)));
    }

    // An ignored player is never shown or steered, alone (the idle texts) or beside another (the other
    // one is shown, even paused), whether it was ignored before it came or while it was shown.
    void ignoredPlayers_data()
    {
        // The entries differ from the players in letter case, and "chromium" has to match
        // chromium.instance4242. That player's identity is "Web Browser", so a match on the
        // displayed name alone would not pass.
        QTest::addColumn<bool>("isMpv");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("ignoreFirst");
        QTest::newRow("browser instance, ignored before") << false << u"chromium"_s << true;
        QTest::newRow("browser instance, ignored while shown") << false << u"Chromium"_s << false;
        QTest::newRow("mpv, ignored before") << true << u"MPV"_s << true;
        QTest::newRow("mpv, ignored while shown") << true << u"mpv"_s << false;
    }

    void ignoredPlayers()
    {
        QFETCH(bool, isMpv);
        QFETCH(QString, entry);
        QFETCH(bool, ignoreFirst);
        Rig rig;
        // The matching entry comes second, so the whole list has to be searched.
        if (ignoreFirst)
            rig.service->setIgnoredPlayers({u"someone else"_s, entry});

        std::unique_ptr<QProcess> mpv;
        std::unique_ptr<TestMprisPlayer> browser;
        QString ignoredTitle = mpvTitle;
        if (isMpv) {
            mpv = startMpv(rig, false);
            QVERIFY(mpv);
            // The title cannot serve as the signal here, since an ignored mpv never reaches it.
            QTRY_VERIFY_WITH_TIMEOUT(mpvIsListed(rig), 15000);
        } else {
            browser = std::make_unique<TestMprisPlayer>(rig.bus, u"chromium.instance4242"_s,
                                                        QStringList{"--identity", "Web Browser"});
            QVERIFY(browser->isReady());
            ignoredTitle = u"Video"_s;
            QVERIFY(browser->send(track(ignoredTitle)));
            QVERIFY(browser->send(u"status Playing"_s));
        }
        if (!ignoreFirst) {
            // The player must really be shown before it is ignored, otherwise this row would test
            // the same as the one that ignores it beforehand.
            QTRY_COMPARE_WITH_TIMEOUT(rig.service->title(), ignoredTitle, 15000);
            rig.service->setIgnoredPlayers({entry});
        }

        // Alone.
        QVERIFY(rig.settle());
        // These checks expect nothing to be shown, which would also hold before the service had
        // noticed the player. The settle() above rules that out.
        QVERIFY(!rig.service->hasTrack());
        QCOMPARE(rig.service->title(), MediaService::idleTitle);
        QCOMPARE(rig.service->artist(), MediaService::idleArtist);
        QCOMPARE(rig.service->playerName(), QString());
        QVERIFY(rig.service->players().isEmpty());
        QCOMPARE(rig.service->followedPlayer(), QString());
        // With nobody followed, the command must not fall through to the ignored player. The wait
        // below gives a stray call time to arrive; only the scripted player records its calls, so
        // the mpv rows do not check this.
        rig.service->playPause();
        if (browser) {
            QTest::qWait(MediaService::commandFollowUpMs);
            QCOMPARE(browser->calls(), QStringList());
        }

        // Beside another, which is shown although it is paused.
        TestMprisPlayer music(rig.bus, u"music"_s, {"--identity", "Music Box"});
        QVERIFY(music.isReady());
        QVERIFY(music.send(track(u"Song"_s)));
        QVERIFY(music.send(u"status Paused"_s));
        QTRY_COMPARE(rig.service->title(), u"Song"_s);
        // Fresh news from the ignored player, to show that a change of track does not bring it
        // back.
        if (browser)
            QVERIFY(browser->send(track(u"Another video"_s)));
        QVERIFY(rig.settle());
        QCOMPARE(rig.service->title(), u"Song"_s);
        QCOMPARE(rig.names(), QStringList{u"Music Box"_s});
        rig.service->next();
        // The call travels over the bus, so it is waited for. The list must hold exactly this one
        // entry.
        QTRY_COMPARE(music.calls(), QStringList{u"Next"_s});
        if (browser)
            QCOMPARE(browser->calls(), QStringList());

        // Taken off the list, it is shown again (it plays).
        rig.service->setIgnoredPlayers({});
        // Compared with what it must no longer be, since the new title depends on the row:
        // "Another video" for the browser, the tone's title for mpv.
        QTRY_VERIFY(rig.service->title() != u"Song"_s);
        QCOMPARE(rig.service->players().size(), 2);
        stopMpv(mpv);
    }

    // A player picked from the menu or by the mouse wheel is followed, shown and steered although
    // another one plays, until it leaves the bus or the automatic choice is picked.
    void pickingAPlayer_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("pickMpv");
        QTest::addColumn<QString>("release");
        QTest::newRow("menu, the pick leaves") << u"menu"_s << false << u"leaves"_s;
        QTest::newRow("wheel, the pick leaves") << u"wheel"_s << false << u"leaves"_s;
        QTest::newRow("menu, back to automatic") << u"menu"_s << false << u"automatic"_s;
        QTest::newRow("mpv from the menu, mpv leaves") << u"menu"_s << true << u"leaves"_s;
    }

    void pickingAPlayer()
    {
        QFETCH(QString, how);
        QFETCH(bool, pickMpv);
        QFETCH(QString, release);
        Rig rig;
        TestMprisPlayer alpha(rig.bus, u"alpha"_s, {"--identity", "Alpha"});
        QVERIFY(alpha.isReady());
        QVERIFY(alpha.send(track(u"Alpha track"_s)));
        QVERIFY(alpha.send(u"status Playing"_s));
        QTRY_COMPARE(rig.service->title(), u"Alpha track"_s);

        std::unique_ptr<QProcess> mpv;
        std::unique_ptr<TestMprisPlayer> beta;
        QString pickTitle = mpvTitle;
        if (pickMpv) {
            // Started paused so that Alpha, which plays, stays the automatic choice until the pick
            // is made.
            mpv = startMpv(rig, true);
            QVERIFY(mpv);
            QTRY_VERIFY_WITH_TIMEOUT(mpvIsListed(rig), 15000);
        } else {
            beta = std::make_unique<TestMprisPlayer>(rig.bus, u"beta"_s, QStringList{"--identity", "Beta"});
            QVERIFY(beta->isReady());
            pickTitle = u"Beta track"_s;
            QVERIFY(beta->send(track(pickTitle)));
            QVERIFY(beta->send(u"status Paused"_s));
        }
        QTRY_COMPARE(rig.service->players().size(), 2);
        QVERIFY(rig.settle());
        QCOMPARE(rig.service->title(), u"Alpha track"_s);

        NyroPlayerPicker picker(rig.service.get());
        QCOMPARE(picker.shownName(), u"Alpha"_s);
        // Alpha was on the bus first and is expected at index 0, which leaves the player to pick
        // at index 1. Its name is read from the service because mpv's is not set here.
        const QString pickName = rig.service->players().at(1).name;
        // The menu gets no parent, so the unique_ptr is its only owner.
        std::unique_ptr<QMenu> menu(picker.createMenu(nullptr));
        if (how == u"menu") {
            const QList<QAction *> actions = menu->actions();
            const auto it = std::find_if(actions.cbegin(), actions.cend(),
                                         [&](QAction *a) { return a->text() == pickName; });
            QVERIFY(it != actions.cend());
            QVERIFY((*actions.cbegin())->isChecked()); // Alpha, followed now
            (*it)->trigger();
        } else {
            // An angle delta of -120 is one wheel notch downwards, which should step from Alpha to
            // the next player. The event is sent straight to the widget, so the picker does not
            // have to be visible.
            QWheelEvent wheel(QPointF(5, 5), picker.mapToGlobal(QPointF(5, 5)), {}, QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(&picker, &wheel);
        }
        QTRY_COMPARE(rig.service->title(), pickTitle);
        QTRY_COMPARE(picker.shownName(), pickName);

        // The pick holds while the other one plays and changes its track, and it is the one steered.
        QVERIFY(alpha.send(track(u"Alpha again"_s)));
        QVERIFY(rig.settle());
        QCOMPARE(rig.service->title(), pickTitle);
        rig.service->previous();
        if (beta)
            QTRY_COMPARE(beta->calls(), QStringList{u"Previous"_s});
        // Leaves time for a command wrongly sent to Alpha to arrive before its call list is
        // expected to be empty.
        QTest::qWait(MediaService::commandFollowUpMs);
        QCOMPARE(alpha.calls(), QStringList());

        rig.watch();
        if (release == u"automatic") {
            // Built anew, so it reflects the current pick. The automatic choice is its last entry.
            std::unique_ptr<QMenu> again(picker.createMenu(nullptr));
            again->actions().constLast()->trigger();
        } else if (beta) {
            beta->quit();
        } else {
            stopMpv(mpv);
        }
        // Expects the track Alpha changed to while it was not shown; the earlier "Alpha track"
        // would mean that stale data came back.
        QTRY_COMPARE_WITH_TIMEOUT(rig.service->title(), u"Alpha again"_s, MediaService::refreshIntervalMs + 500);
        QTRY_COMPARE(picker.shownName(), u"Alpha"_s);
        QVERIFY(!rig.titles.contains(MediaService::idleTitle));
        stopMpv(mpv);
    }

    // The real program, on the players' bus with one name on its ignore list: `nyro --state` names every
    // player on the bus, marks the ignored one, and names the one followed.
    void stateNamesThePlayers()
    {
        PrivateSessionBus bus;
        TestMprisPlayer alpha(bus, u"alpha"_s, {"--identity", "Alpha"});
        TestMprisPlayer beta(bus, u"chromium.instance77"_s, {"--identity", "Beta"});
        QVERIFY(alpha.isReady() && beta.isReady());
        QVERIFY(alpha.send(track(u"Alpha track"_s)));
        QVERIFY(alpha.send(u"status Paused"_s));
        QVERIFY(beta.send(track(u"Beta track"_s)));
        QVERIFY(beta.send(u"status Playing"_s));

        // A configuration and runtime directory of its own keeps the program away from the user's
        // settings.
        QTemporaryDir home;
        QDir().mkpath(home.filePath(u"config/nyro"_s));
        QDir().mkpath(home.filePath(u"run"_s));
        // Access for the owner only, as the XDG rules ask of a runtime directory.
        QFile::setPermissions(home.filePath(u"run"_s), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile settings(home.filePath(u"config/nyro/defaults.json"_s));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write(R"({"nyro.ignoredPlayers": ["Chromium"]})");
        // Closing flushes the file, which has to be complete before the program starts and reads
        // it.
        settings.close();
        QProcessEnvironment env = bus.environment();
        env.insert(u"HOME"_s, home.filePath(u"home"_s));
        env.insert(u"XDG_CONFIG_HOME"_s, home.filePath(u"config"_s));
        env.insert(u"NYRO_RUNTIME_DIR"_s, home.filePath(u"run"_s));
        // The program runs on the xcb platform, so this test needs an X display.
        env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);

        QProcess nyro;
        nyro.setProcessEnvironment(env);
        nyro.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        nyro.start(QStringLiteral(NYRO_BINARY_DIR "/nyro"));
        QVERIFY(nyro.waitForStarted());
        // Each call starts a second process with the same environment, so it uses the same bus and
        // runtime directory as the running program. If it prints nothing usable, parsing yields an
        // empty object and every lookup in it gives an empty value, which lets the polling below
        // simply try again.
        auto media = [&env] {
            QProcess state;
            state.setProcessEnvironment(env);
            state.start(QStringLiteral(NYRO_BINARY_DIR "/nyro"), {u"--state"_s});
            state.waitForFinished(10000);
            return QJsonDocument::fromJson(state.readAllStandardOutput()).object();
        };
        // Beta is the one playing, so the paused Alpha can only be shown if the ignore list was
        // read from the settings file.
        QTRY_COMPARE_WITH_TIMEOUT(media()["media"].toObject()["title"].toString(), u"Alpha track"_s, 20000);
        // One snapshot serves all the checks that follow, so they cannot mix two different states.
        const QJsonObject state = media();
        const QJsonObject shown = state["media"].toObject();
        QCOMPARE(shown["followedPlayer"].toString(), u"Alpha"_s);
        QStringList players;
        for (const QJsonValue &player : shown["players"].toArray()) {
            const QJsonObject p = player.toObject();
            // Folds each player into one string, such as "Beta ignored". A missing flag reads as
            // false and adds nothing.
            players << p["name"].toString() + (p["ignored"].toBool() ? u" ignored"_s : QString())
                           + (p["followed"].toBool() ? u" followed"_s : QString());
        }
        // In the order the bus named them, which a loaded machine may turn round.
        players.sort();
        QCOMPARE(players, (QStringList{u"Alpha followed"_s, u"Beta ignored"_s}));
        // The list is reported as it was written, with its capital letter, although it matched a
        // lower-case bus name.
        QCOMPARE(state["settings"].toObject()["ignoredPlayers"].toArray(), QJsonArray{u"Chromium"_s});
        nyro.terminate();
        QVERIFY(nyro.waitForFinished(10000));
    }
};

// With Qt Widgets this main() creates a QApplication, which the picker and its menus need. The moc
// include follows because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestSeveralPlayers)
#include "tst_severalplayers.moc"
