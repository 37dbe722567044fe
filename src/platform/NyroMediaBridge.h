#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

// A player on the bus, as a person knows it. The id holds while the player stays on the bus.
struct NyroMediaPlayer {
    QString id;
    QString name;
    bool ignored = false;
    bool operator==(const NyroMediaPlayer &) const = default;
};

// The system's now-playing information and its transport commands. The dictionary's keys are below;
// MediaService is its only reader.
class NyroMediaBridge : public QObject {
    Q_OBJECT
public:
    static inline const QString titleKey = QStringLiteral("NowPlayingInfoTitle");
    static inline const QString artistKey = QStringLiteral("NowPlayingInfoArtist");
    static inline const QString albumKey = QStringLiteral("NowPlayingInfoAlbum");
    static inline const QString rateKey = QStringLiteral("NowPlayingInfoPlaybackRate");
    static inline const QString artworkDataKey = QStringLiteral("NowPlayingInfoArtworkData");
    static inline const QString artworkKey = QStringLiteral("NowPlayingInfoArtwork");
    // Where the player is in the track, both in seconds, and whether it may be moved; only where the
    // player says so.
    static inline const QString durationKey = QStringLiteral("NowPlayingInfoDuration");
    static inline const QString elapsedKey = QStringLiteral("NowPlayingInfoElapsedTime");
    static inline const QString canSeekKey = QStringLiteral("NowPlayingInfoCanSeek");

    using Completion = std::function<void(std::optional<QVariantMap>)>;

    // Command numbers understood by sendMediaCommand.
    static constexpr qint64 togglePlayPauseCommand = 2;
    static constexpr qint64 nextTrackCommand = 4;
    static constexpr qint64 previousTrackCommand = 5;

    using QObject::QObject;
    ~NyroMediaBridge() override = default;

    virtual bool isAvailable() const = 0;
    // The completion runs exactly once, later, on the main thread, never inside this call. It gets a
    // private copy of the now-playing dictionary, or nothing when no player is known.
    virtual void fetchNowPlaying(Completion completion) = 0;
    // Fire and forget; unknown numbers are ignored.
    virtual void sendMediaCommand(qint64 command) = 0;
    // Moves the followed player to `seconds` into its track; fire and forget.
    virtual void seek(double seconds) { Q_UNUSED(seconds); }

    // Several players: the ones known, the one whose information the last fetch gave (and whom
    // commands steer), a person's pick, which holds while that player stays, and the names never to
    // show or steer. A bridge that knows only one source keeps these empty.
    virtual QList<NyroMediaPlayer> players() const { return {}; }
    virtual QString followedPlayer() const { return {}; }
    virtual void choosePlayer(const QString &id) { Q_UNUSED(id); }
    virtual void setIgnoredPlayers(const QStringList &names) { Q_UNUSED(names); }
    // False only when the bridge knows that no player exists now; it then announces the first one to come
    // with nowPlayingChanged(), so that nothing need ask until then.
    virtual bool mayHavePlayers() const { return true; }

signals:
    // Something a player shows may have changed; clients refresh.
    void nowPlayingChanged();
    // players() or followedPlayer() changed.
    void playersChanged();
};
