/*
 * Checks the media service against a real mpv process and, for several steps, asks playerctl on
 * the same private bus whether mpv really did what the service shows. The preparation finds the
 * programs and the plugin and makes a tagged three-second tone; the test then walks through start,
 * pause, play, an outside pause, a seek and the player's exit. The steps build on one another: the
 * seek, for instance, relies on the pause before it.
 */
#include "core/nowplaying/MediaService.h"
#include "platform/linux/NyroLinuxScriptRunner.h"
#include "platform/linux/mpris/NyroMprisBridge.h"
#include "PrivateSessionBus.h"
#include "RecordingWorkspace.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The service following a real player: mpv with Debian's MPRIS plugin, playing a tagged tone without a
// sound device, on a private session bus; playerctl as a second opinion.
class TestMpvPlayer : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Lies inside m_dir, so the tone is deleted together with the test object.
    QString m_tone;
    QString m_plugin;

    // Runs playerctl on the private bus and blocks for up to 10 s. If it cannot start or answer,
    // the text is empty and the caller's comparison fails.
    QString playerctl(PrivateSessionBus &bus, const QStringList &arguments)
    {
        QProcess process;
        process.setProcessEnvironment(bus.environment());
        process.start(u"playerctl"_s, QStringList{u"--player=mpv"_s} + arguments);
        process.waitForFinished(10000);
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

private slots:
    // A failure here makes QtTest skip the test itself, so a missing program is reported by name
    // and not as a time-out later.
    void initTestCase()
    {
        QVERIFY2(!QStandardPaths::findExecutable(u"mpv"_s).isEmpty(), "mpv is not installed");
        QVERIFY2(!QStandardPaths::findExecutable(u"playerctl"_s).isEmpty(), "playerctl is not installed");
        // The plugin may be in either place; the first that exists is taken.
        for (const QString &candidate : {u"/usr/lib/mpv-mpris/mpris.so"_s, u"/etc/mpv/scripts/mpris.so"_s}) {
            if (QFile::exists(candidate)) {
                m_plugin = candidate;
                break;
            }
        }
        QVERIFY2(!m_plugin.isEmpty(), "mpv-mpris is not installed");

        m_tone = m_dir.filePath(u"tone.ogg"_s);
        QProcess ffmpeg;
        ffmpeg.start(u"ffmpeg"_s, {u"-loglevel"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s,
                                  u"-i"_s, u"sine=frequency=440:duration=3"_s,
                                  u"-metadata"_s, u"title=Nyro Tone"_s, u"-metadata"_s, u"artist=Nyro Artist"_s,
                                  u"-metadata"_s, u"album=Nyro Album"_s, m_tone});
        QVERIFY(ffmpeg.waitForFinished(60000));
        // waitForFinished also succeeds when ffmpeg ends with an error, so the exit code is
        // checked separately.
        QCOMPARE(ffmpeg.exitCode(), 0);
    }

    void followsAndSteersMpv()
    {
        PrivateSessionBus bus;
        QVERIFY(bus.isValid());
        auto bridge = std::make_shared<NyroMprisBridge>(bus.connection());
        NyroPlatform platform;
        platform.mediaBridge = bridge;
        platform.scriptRunner = std::make_shared<NyroLinuxScriptRunner>();
        platform.workspace = std::make_shared<RecordingWorkspace>();
        MediaService service(platform);

        QProcess mpv;
        // Without this environment mpv would announce itself on the session bus of whoever runs
        // the test.
        mpv.setProcessEnvironment(bus.environment());
        // The tone lasts 3 s, so it is looped to outlive the test. Leaving out the user's
        // configuration keeps other scripts and settings from changing the result.
        mpv.start(u"mpv"_s, {u"--no-config"_s, u"--script="_s + m_plugin, u"--no-video"_s, u"--ao=null"_s,
                            u"--loop-file=inf"_s, u"--no-terminal"_s, m_tone});
        QVERIFY(mpv.waitForStarted());

        QTRY_COMPARE_WITH_TIMEOUT(service.title(), u"Nyro Tone"_s, 15000);
        QCOMPARE(service.artist(), u"Nyro Artist"_s);
        QCOMPARE(service.album(), u"Nyro Album"_s);
        QTRY_VERIFY(service.playerName().startsWith(u"mpv"_s)); // its Identity, not a generic source
        QVERIFY(service.hasTrack());
        QTRY_VERIFY(service.isPlaying());

        service.playPause();
        // Tested without a wait: the service shows the pause before mpv has confirmed it. The
        // lines below check that mpv followed and that later refreshes do not undo it.
        QVERIFY(!service.isPlaying());
        QTRY_COMPARE(playerctl(bus, {u"status"_s}), u"Paused"_s);
        QTest::qWait(2 * MediaService::commandFollowUpMs);
        QVERIFY(!service.isPlaying());

        service.playPause();
        QVERIFY(service.isPlaying());
        QTRY_COMPARE(playerctl(bus, {u"status"_s}), u"Playing"_s);
        QTRY_VERIFY(service.isPlaying());

        // A pause from elsewhere shows too.
        playerctl(bus, {u"pause"_s});
        QTRY_VERIFY(!service.isPlaying());

        // The player tells the tone's length and where it is; a seek moves it there (SetPosition).
        QTRY_VERIFY(service.canSeek());
        QVERIFY(qAbs(service.duration() - 3.0) < 0.1);
        // The player is paused by now, so the position stands still and can be compared exactly
        // with 2.0, before mpv's own value replaces it.
        service.seek(2.0);
        QCOMPARE(service.elapsedNow(), 2.0);
        // mpv lands on the nearest place its decoder can start from, within a few tenths.
        QTRY_VERIFY2(qAbs(playerctl(bus, {u"position"_s}).toDouble() - 2.0) < 0.3, qPrintable(playerctl(bus, {u"position"_s})));
        QTRY_VERIFY(qAbs(service.elapsedNow() - 2.0) < 0.3);

        mpv.terminate();
        QVERIFY(mpv.waitForFinished(10000));
        // Once the process has ended, its name leaves the bus and the service returns to its
        // placeholder texts.
        QTRY_VERIFY(!service.hasTrack());
        QCOMPARE(service.title(), u"Nothing playing"_s);
        QCOMPARE(service.artist(), u"Open Music or Spotify"_s);
        QCOMPARE(service.playerName(), QString());
    }
};

QTEST_MAIN(TestMpvPlayer)
#include "tst_mprisplayer.moc"
