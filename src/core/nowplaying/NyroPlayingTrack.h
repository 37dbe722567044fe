#pragma once

#include <QString>

// What a player script tells about the current track.
struct NyroPlayingTrack {
    QString title;
    QString artist;
    QString album;
    QString coverURL;  // Spotify only; always empty for Music
    bool isPlaying = false;
    QString source;    // "Spotify" or "Music"

    bool operator==(const NyroPlayingTrack &) const = default;
};
