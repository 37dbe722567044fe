#pragma once

#include "core/nowplaying/NyroPlayingTrack.h"

#include <QString>
#include <optional>

class NyroScriptRunner;

// The scripts that ask Spotify and Music directly, and the reading of their answers.
namespace NyroPlayerScripts {

inline const QString spotify = QStringLiteral("Spotify");
inline const QString music = QStringLiteral("Music");
inline const QString spotifyId = QStringLiteral("com.spotify.client");
inline const QString musicId = QStringLiteral("com.apple.Music");

extern const QString spotifyTrackScript;
// Album and state are joined by six bars so that the answer splits like Spotify's, the fourth part empty.
extern const QString musicTrackScript;
extern const QString musicArtworkScript;

// One line: tell application "NAME" to COMMAND.
QString controlScript(const QString &application, const QString &command);

// An answer of title|||artist|||album|||cover|||state; nothing, empty (a stopped player) or fewer than
// five parts is no track. The cover part is kept for Spotify only.
std::optional<NyroPlayingTrack> parseTrack(const std::optional<QString> &answer, const QString &source);

// Runs the Spotify track script and reads its answer. Off the main thread.
std::optional<NyroPlayingTrack> spotifyState(NyroScriptRunner &runner);

} // namespace NyroPlayerScripts
