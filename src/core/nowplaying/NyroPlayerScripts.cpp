/*
 * Asks Spotify and Music by AppleScript what they are playing and turns the text they answer into
 * a track. Both track scripts return the same five fields in the same order, so one parser serves
 * both players.
 */
#include "core/nowplaying/NyroPlayerScripts.h"

#include "platform/NyroScriptRunner.h"

#include <QStringList>

namespace NyroPlayerScripts {

const QString spotifyTrackScript = QStringLiteral(
    "tell application \"Spotify\"\n"
    "    if player state is stopped then return \"\"\n"
    "    set t to current track\n"
    "    return (name of t as text) & \"|||\" & (artist of t as text) & \"|||\" & (album of t as text)"
    " & \"|||\" & (artwork url of t as text) & \"|||\" & (player state as text)\n"
    "end tell");

const QString musicTrackScript = QStringLiteral(
    "tell application \"Music\"\n"
    "    if player state is stopped then return \"\"\n"
    "    set t to current track\n"
    "    return (name of t as text) & \"|||\" & (artist of t as text) & \"|||\" & (album of t as text)"
    " & \"||||||\" & (player state as text)\n"
    "end tell");

const QString musicArtworkScript = QStringLiteral(
    "tell application \"Music\"\n"
    "    if player state is stopped then return \"\"\n"
    "    if (count of artworks of current track) > 0 then return data of artwork 1 of current track\n"
    "end tell");

QString controlScript(const QString &application, const QString &command)
{
    // Both values go in through a single arg call, so a %2 inside the application name is not
    // itself replaced by the command.
    return QStringLiteral("tell application \"%1\" to %2").arg(application, command);
}

std::optional<NyroPlayingTrack> parseTrack(const std::optional<QString> &answer, const QString &source)
{
    if (!answer || answer->isEmpty())
        return std::nullopt;
    // Empty parts are kept: "Song|||Band|||Record||||||paused" splits into five, with the fourth
    // empty and the state still at index 4.
    const QStringList parts = answer->split(QStringLiteral("|||"));
    if (parts.size() < 5)
        return std::nullopt;
    NyroPlayingTrack track;
    track.title = parts[0];
    track.artist = parts[1];
    track.album = parts[2];
    if (source == spotify)
        track.coverURL = parts[3];
    // Any state other than "playing", such as "paused", still gives a track, only one that is not
    // playing.
    track.isPlaying = parts[4].toLower() == u"playing";
    track.source = source;
    return track;
}

std::optional<NyroPlayingTrack> spotifyState(NyroScriptRunner &runner)
{
    return parseTrack(runner.resultText(spotifyTrackScript), spotify);
}

} // namespace NyroPlayerScripts
