#pragma once

#include "core/nowplaying/NyroPlayingTrack.h"
#include "platform/NyroMediaBridge.h"
#include "platform/NyroPlatform.h"

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <optional>


// What music is playing and how to steer it. Reads the system's now-playing information through the
// media bridge every two seconds while a player may exist, and whenever a player announces a change; when that gives nothing
// usable, asks Spotify and Music directly by script. Main thread only.
//
// Every assignment of a property, equal values included, emits its own signal and then changed().
// The idle texts, "Unknown artist" and "Now Playing" are text keys: views translate them.
class MediaService : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QString artist READ artist NOTIFY artistChanged)
    Q_PROPERTY(QString album READ album NOTIFY albumChanged)
    Q_PROPERTY(QImage artwork READ artwork NOTIFY artworkChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(QString playerName READ playerName NOTIFY playerNameChanged)
    Q_PROPERTY(bool hasTrack READ hasTrack NOTIFY hasTrackChanged)

public:
    static inline const QString idleTitle = QStringLiteral("Nothing playing");
    static inline const QString idleArtist = QStringLiteral("Open Music or Spotify");
    static inline const QString unknownArtist = QStringLiteral("Unknown artist");
    static inline const QString systemPlayerName = QStringLiteral("Now Playing");

    static constexpr int refreshIntervalMs = 2000;
    // Resting (the panel collapsed, showing no more than whether music plays), the players' own change
    // announcements carry the news and the repeating refresh is only a safety net for players that
    // stay silent.
    static constexpr int restingRefreshIntervalMs = 10000;
    // Time a player gets to act on a command before it is read again.
    static constexpr int commandFollowUpMs = 350;
    static constexpr int artworkDownloadTimeoutMs = 8000;

    explicit MediaService(const NyroPlatform &platform, QObject *parent = nullptr);
    ~MediaService() override;

    QString title() const { return m_title; }
    QString artist() const { return m_artist; }
    QString album() const { return m_album; }
    QImage artwork() const { return m_artwork; }
    bool isPlaying() const { return m_isPlaying; }
    QString playerName() const { return m_playerName; }
    bool hasTrack() const { return m_hasTrack; }

    // Where the player is in its track, where it says so: the length in seconds (0 when unknown),
    // the position at the last reading and whether it may be moved. elapsedNow() runs the position on
    // at the playing rate since that reading, kept within the track.
    double duration() const { return m_duration; }
    bool hasProgress() const { return m_hasTrack && m_duration > 0; }
    bool canSeek() const { return hasProgress() && m_canSeek; }
    double elapsedNow() const;
    // Moves the player; the position shown follows at once.
    void seek(double seconds);

    // One now-playing update; does nothing while a request to the bridge is still out.
    void refresh();
    // Resting, the repeating refresh slows down; woken, it refreshes at once and then at its usual pace.
    void setResting(bool resting);
    bool isResting() const { return m_resting; }
    void playPause();
    void next();
    void previous();

    // With several players on the bus: the ones that may be shown (ignored ones left out), the one
    // followed, and a person's pick, which holds while that player stays on the bus.
    QList<NyroMediaPlayer> players() const;
    // Every player on the bus, the ignored ones marked: for --state and a settings list to pick from.
    QList<NyroMediaPlayer> allPlayers() const;
    QString followedPlayer() const;
    QString followedPlayerName() const;
    void choosePlayer(const QString &id);
    // Names of players never to show or steer (Identity or bus-name suffix, any case).
    void setIgnoredPlayers(const QStringList &names);

    // The value stored under key, or under the first key that contains it (case-insensitively), so
    // that prefixed key names read as well as bare ones. Invalid when there is none.
    static QVariant entry(const QVariantMap &info, const QString &key);

    // For tests: the repeating refresh and the one-shot refresh after a command.
    const QTimer &refreshTimer() const { return m_refreshTimer; }
    const QTimer &followUpTimer() const { return m_followUpTimer; }

signals:
    void titleChanged();
    void artistChanged();
    void albumChanged();
    void artworkChanged();
    void isPlayingChanged();
    void playerNameChanged();
    void hasTrackChanged();
    void playersChanged();
    void changed();
    // The length, the position or whether it can be moved changed; changed() is not sent for it.
    void progressChanged();

private:
    void paceRefresh();
    bool applySystemInfo(const QVariantMap &info);
    void fallbackToKnownPlayers();
    void applyPlayerTrack(const std::optional<NyroPlayingTrack> &track);
    void fetchArtworkFromPlayers();
    void fetchMusicArtwork(const QString &key);
    void downloadArtwork(const QUrl &url, const QString &key);
    void showArtworkFor(const QString &key, const QImage &image);
    void sendCommand(qint64 bridgeCommand, const QString &scriptCommand);
    void controlPlayer(const QString &command);
    QStringList runningApplicationIds() const;
    void showArtworkWithout(const QImage &image);
    void setIdle();

    // Runs work on a script thread and hands its result to apply on the main thread, unless the
    // service is gone by then.
    template <typename T>
    void runDetached(std::function<T()> work, std::function<void(T)> apply);

    void setTitle(const QString &value);
    void setArtist(const QString &value);
    void setAlbum(const QString &value);
    void setArtwork(const QImage &value);
    void setIsPlaying(bool value);
    void setPlayerName(const QString &value);
    void setHasTrack(bool value);
    void setProgress(double duration, double elapsed, double rate, bool canSeek);

    NyroPlatform m_platform;

    QString m_title = idleTitle;
    QString m_artist = idleArtist;
    QString m_album;
    QImage m_artwork;
    bool m_isPlaying = false;
    QString m_playerName;
    bool m_hasTrack = false;
    double m_duration = 0;
    double m_elapsed = 0;
    double m_rate = 0;
    bool m_canSeek = false;
    QElapsedTimer m_elapsedRead;

    QTimer m_refreshTimer;
    QTimer m_followUpTimer;
    bool m_resting = false;
    QString m_artworkID;
    bool m_fetchInProgress = false;
    // Cover bytes from the bridge that did not decode, so the same bytes are not decoded every refresh.
    QByteArray m_undecodableArtwork;
    QString m_artworkDecoding; // the track whose cover bytes are being decoded
    // Scripts may block for a while, so they get threads of their own. Declared last so that it goes
    // first, waiting for running scripts while the rest of the service still exists.
    QThreadPool m_scripts;
};
