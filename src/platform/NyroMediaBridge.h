#pragma once

#include <QObject>
#include <QVariantMap>
#include <functional>
#include <optional>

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

signals:
    // Something a player shows may have changed; clients refresh.
    void nowPlayingChanged();
};
