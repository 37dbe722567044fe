/*
 * Keeps a picture of the track being played (texts, play state, position, cover) and passes
 * commands back to the player. A refresh, run by a timer, a bridge signal or a command's
 * follow-up, asks the bridge first and turns to scripts for two known players when no usable title
 * comes back. Both routes write through the setters, which store a value and then signal it. Slow
 * work runs on the m_scripts pool and its result returns to the main thread. The track may have
 * changed by then, so covers carry the key of their track and are dropped when it no longer equals
 * m_artworkID.
 */
#include "core/nowplaying/MediaService.h"

#include "core/nowplaying/NyroArtworkImage.h"
#include "core/nowplaying/NyroPlayerScripts.h"
#include "platform/NyroCappedDownload.h"
#include "platform/NyroMediaBridge.h"
#include "platform/NyroScriptRunner.h"
#include "platform/NyroWorkspace.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <QPointer>

namespace {

const QString &titleKey = NyroMediaBridge::titleKey;
const QString &artistKey = NyroMediaBridge::artistKey;
const QString &albumKey = NyroMediaBridge::albumKey;
const QString &rateKey = NyroMediaBridge::rateKey;
const QString &artworkDataKey = NyroMediaBridge::artworkDataKey;
const QString &artworkKey = NyroMediaBridge::artworkKey;

// Tests the stored type, not convertibility: a QVariant holding a number would also turn into text
// through toString().
bool isText(const QVariant &value)
{
    return value.typeId() == QMetaType::QString;
}

// Booleans fall to the default branch, so a rate sent as true does not count as a number.
bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double: case QMetaType::Float:
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::UChar: case QMetaType::SChar:
        return true;
    default:
        return false;
    }
}

// Covers are fetched over the web only; a player's address never opens a local file here.
QUrl webUrl(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        return {};
    return url;
}

} // namespace

MediaService::MediaService(const NyroPlatform &platform, QObject *parent)
    : QObject(parent), m_platform(platform)
{
    m_refreshTimer.setInterval(refreshIntervalMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, &MediaService::refresh);
    m_refreshTimer.start();

    // Starting a running timer begins its wait again, so several quick commands end in one
    // follow-up refresh after the last of them.
    m_followUpTimer.setSingleShot(true);
    m_followUpTimer.setInterval(commandFollowUpMs);
    connect(&m_followUpTimer, &QTimer::timeout, this, &MediaService::refresh);

    // The players' own change announcements.
    if (m_platform.mediaBridge) {
        connect(m_platform.mediaBridge.get(), &NyroMediaBridge::nowPlayingChanged, this, &MediaService::refresh);
        connect(m_platform.mediaBridge.get(), &NyroMediaBridge::playersChanged, this, [this] {
            paceRefresh();
            emit playersChanged();
            emit changed();
        });
    }

    // Fills in the first state at once instead of after a full timer interval.
    refresh();
}

MediaService::~MediaService() = default;

template <typename T>
void MediaService::runDetached(std::function<T()> work, std::function<void(T)> apply)
{
    // The work runs on a pool thread, so it must use only what it captured and never touch the
    // service. The result is posted to the application object, which outlives this service in
    // normal use, and the pointer is tested there on the main thread: if the service is gone, the
    // result is dropped. Results may arrive after the state has moved on, so each apply function
    // has to check that its answer still matters.
    QPointer<MediaService> self(this);
    m_scripts.start([self, work = std::move(work), apply = std::move(apply)] {
        T result = work();
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, apply, result] {
            if (self)
                apply(result);
        }, Qt::QueuedConnection);
    });
}

QStringList MediaService::runningApplicationIds() const
{
    return m_platform.workspace ? m_platform.workspace->runningApplicationIds() : QStringList();
}

QVariant MediaService::entry(const QVariantMap &info, const QString &key)
{
    // An exact key wins, even over a loose match that sorts earlier. Otherwise the first key
    // containing the wanted text in any letter case is taken, in the map's sorted order: with
    // "albumTitle" and "trackTitle" present, asking for "title" gives the value of "albumTitle".
    const auto exact = info.constFind(key);
    if (exact != info.cend())
        return exact.value();
    for (auto it = info.cbegin(); it != info.cend(); ++it) {
        if (it.key().contains(key, Qt::CaseInsensitive))
            return it.value();
    }
    return {};
}

void MediaService::refresh()
{
    // A refresh asked for during a fetch is dropped, not queued. The flag is cleared only in the
    // bridge's callback, so every fetch has to be answered for refreshing to go on.
    if (m_fetchInProgress)
        return;
    NyroMediaBridge *bridge = m_platform.mediaBridge.get();
    if (!bridge) {
        fallbackToKnownPlayers();
        return;
    }
    m_fetchInProgress = true;
    QPointer<MediaService> self(this);
    bridge->fetchNowPlaying([self](std::optional<QVariantMap> info) {
        if (!self)
            return;
        self->m_fetchInProgress = false;
        // No answer and an answer without a title are treated alike: the known players are asked
        // instead.
        if (!info || !self->applySystemInfo(*info))
            self->fallbackToKnownPlayers();
        self->paceRefresh();
    });
}

void MediaService::paceRefresh()
{
    // No player at all: the bridge announces the first one to come, so the repeating refresh has nothing
    // to do until then.
    const NyroMediaBridge *bridge = m_platform.mediaBridge.get();
    // Without a bridge nothing would announce a new player, so polling has to go on.
    const bool wanted = !bridge || bridge->mayHavePlayers();
    if (wanted && !m_refreshTimer.isActive())
        m_refreshTimer.start();
    else if (!wanted)
        m_refreshTimer.stop();
}

void MediaService::setResting(bool resting)
{
    if (m_resting == resting)
        return;
    m_resting = resting;
    // A new interval starts the timer's count anew.
    m_refreshTimer.setInterval(resting ? restingRefreshIntervalMs : refreshIntervalMs);
    // Leaving rest reads the state immediately, as what is shown may be as old as the longer
    // resting interval.
    if (!resting)
        refresh();
}

bool MediaService::applySystemInfo(const QVariantMap &info)
{
    // The title decides before anything is stored: on false the state is untouched and the caller
    // can fall back.
    const QVariant title = entry(info, titleKey);
    if (!isText(title) || title.toString().isEmpty())
        return false;

    setTitle(title.toString());
    const QVariant artist = entry(info, artistKey);
    setArtist(isText(artist) ? artist.toString() : unknownArtist);
    const QVariant album = entry(info, albumKey);
    setAlbum(isText(album) ? album.toString() : QString());
    const QVariant rate = entry(info, rateKey);
    setIsPlaying(isNumber(rate) && rate.toDouble() > 0);
    setHasTrack(true);
    // Duration, position and seekability are looked up by exact key only, without the loose search
    // used for the texts and the rate.
    const QVariant duration = info.value(NyroMediaBridge::durationKey);
    const QVariant elapsed = info.value(NyroMediaBridge::elapsedKey);
    // Relies on setIsPlaying having run above: m_isPlaying is true only for a numeric rate above
    // 0, and a paused track passes rate 0 so that its clock stands still.
    setProgress(isNumber(duration) ? duration.toDouble() : 0, isNumber(elapsed) ? elapsed.toDouble() : 0,
                m_isPlaying ? rate.toDouble() : 0, info.value(NyroMediaBridge::canSeekKey).toBool());
    // The player's own name (its MPRIS Identity) where the bridge knows which one it follows.
    const QString followed = followedPlayerName();
    setPlayerName(followed.isEmpty() ? systemPlayerName : followed);

    const QString key = m_title + u':' + m_artist + u':' + m_album;
    // A cover already shown for this track is kept. While there is none, each refresh goes on to
    // try again.
    if (key == m_artworkID && !m_artwork.isNull())
        return true;
    m_artworkID = key;

    const QVariant data = entry(info, artworkDataKey);
    const QVariant given = entry(info, artworkKey);
    const QImage image = given.typeId() == QMetaType::QImage ? given.value<QImage>() : QImage();
    const QByteArray bytes = data.typeId() == QMetaType::QByteArray ? data.toByteArray() : QByteArray();
    // Bytes handed over again unchanged share their storage with the ones that failed before.
    if (!bytes.isEmpty() && (bytes.constData() != m_undecodableArtwork.constData()
                             || bytes.size() != m_undecodableArtwork.size())) {
        // Decoded once, off the main thread, at the size it is shown; the cover on screen stays until
        // the new one is ready (or is found to be no picture).
        if (m_artworkDecoding == key)
            return true;
        // Marks the track whose bytes are being decoded, so refreshes arriving meanwhile do not
        // start the same decoding again.
        m_artworkDecoding = key;
        runDetached<QImage>([bytes] { return NyroArtworkImage::decode(bytes); },
                            [this, key, bytes, image](QImage decoded) {
                                // If track B began decoding while A was still at work, the mark
                                // now names B, and A's late result must not clear it.
                                if (m_artworkDecoding == key)
                                    m_artworkDecoding.clear();
                                if (key != m_artworkID)
                                    return;
                                if (!decoded.isNull()) {
                                    setArtwork(decoded);
                                    return;
                                }
                                // Holding on to the bytes keeps their storage allocated, so the
                                // address cannot be reused for another cover while it serves for
                                // comparison. The same picture in a fresh buffer is decoded again.
                                m_undecodableArtwork = bytes;
                                showArtworkWithout(image);
                            });
        return true;
    }
    // Reached when there are no bytes or when they are the ones that already failed to decode.
    showArtworkWithout(image);
    return true;
}

// Without a cover in the system's bytes: the picture handed over, else what a known player has.
void MediaService::showArtworkWithout(const QImage &image)
{
    if (!image.isNull()) {
        setArtwork(image);
        return;
    }
    // Clears first, so the previous track's cover does not stay beside the new title while the
    // players are asked, or for good if they have none.
    setArtwork({});
    fetchArtworkFromPlayers();
}

void MediaService::fallbackToKnownPlayers()
{
    const QStringList running = runningApplicationIds();
    const bool spotifyRunning = running.contains(NyroPlayerScripts::spotifyId);
    const bool musicRunning = running.contains(NyroPlayerScripts::musicId);
    std::shared_ptr<NyroScriptRunner> runner = m_platform.scriptRunner;
    // With no known player running there is nothing to ask, so the idle state is set at once,
    // without a trip through the pool.
    if (!runner || (!spotifyRunning && !musicRunning)) {
        applyPlayerTrack(std::nullopt);
        return;
    }
    runDetached<std::optional<NyroPlayingTrack>>(
        [runner, spotifyRunning, musicRunning]() -> std::optional<NyroPlayingTrack> {
            // Spotify is asked first. Music gets its turn only if Spotify is not running or
            // reports no track, so one script may follow another here, off the main thread.
            if (spotifyRunning) {
                if (std::optional<NyroPlayingTrack> track = NyroPlayerScripts::spotifyState(*runner))
                    return track;
            }
            if (musicRunning)
                return NyroPlayerScripts::parseTrack(runner->resultText(NyroPlayerScripts::musicTrackScript),
                                                     NyroPlayerScripts::music);
            return std::nullopt;
        },
        [this](std::optional<NyroPlayingTrack> track) { applyPlayerTrack(track); });
}

void MediaService::applyPlayerTrack(const std::optional<NyroPlayingTrack> &track)
{
    if (!track) {
        setIdle();
        return;
    }
    setTitle(track->title);
    setArtist(track->artist);
    setAlbum(track->album);
    setIsPlaying(track->isPlaying);
    setPlayerName(track->source);
    setHasTrack(true);
    // This route brings no position, so any progress left from the bridge is wiped and seeking is
    // turned off.
    setProgress(0, 0, 0, false);

    // The source leads this key, unlike the one in applySystemInfo, so the same song reported
    // through the other route counts as new and its cover is looked up again.
    const QString key = track->source + u':' + track->title + u':' + track->artist + u':' + track->album;
    if (key == m_artworkID && !m_artwork.isNull())
        return;
    // The key must be stored before a fetch starts, since the arriving cover is compared with it.
    m_artworkID = key;
    setArtwork({});
    const QUrl cover = webUrl(track->coverURL);
    if (!cover.isEmpty())
        downloadArtwork(cover, key);
    else if (track->source == NyroPlayerScripts::music)
        fetchMusicArtwork(key);
}

void MediaService::setIdle()
{
    setTitle(idleTitle);
    setArtist(idleArtist);
    setAlbum({});
    setIsPlaying(false);
    setHasTrack(false);
    setProgress(0, 0, 0, false);
    setArtwork({});
    // Fetches still under way carry a non-empty key, so clearing this one makes their covers be
    // dropped instead of appearing over the idle texts.
    m_artworkID.clear();
    setPlayerName({});
}

void MediaService::fetchArtworkFromPlayers()
{
    // Copied now, because m_artworkID may name another track by the time an answer arrives. Both
    // players may be asked; if both deliver a cover, the later one stays.
    const QString key = m_artworkID;
    const QStringList running = runningApplicationIds();
    std::shared_ptr<NyroScriptRunner> runner = m_platform.scriptRunner;
    if (!runner)
        return;
    if (running.contains(NyroPlayerScripts::musicId))
        fetchMusicArtwork(key);
    if (running.contains(NyroPlayerScripts::spotifyId)) {
        runDetached<QUrl>(
            [runner] {
                const std::optional<NyroPlayingTrack> track = NyroPlayerScripts::spotifyState(*runner);
                return track ? webUrl(track->coverURL) : QUrl();
            },
            [this, key](QUrl url) {
                if (!url.isEmpty())
                    downloadArtwork(url, key);
            });
    }
}

void MediaService::fetchMusicArtwork(const QString &key)
{
    std::shared_ptr<NyroScriptRunner> runner = m_platform.scriptRunner;
    if (!runner)
        return;
    // Decoded on the script thread too: the main thread only takes the finished image.
    runDetached<QImage>(
        [runner] {
            const std::optional<QByteArray> data = runner->resultData(NyroPlayerScripts::musicArtworkScript);
            return data ? NyroArtworkImage::decode(*data) : QImage();
        },
        [this, key](QImage image) { showArtworkFor(key, image); });
}

void MediaService::downloadArtwork(const QUrl &url, const QString &key)
{
    NyroCappedDownload::start(url, NyroArtworkImage::maxBytes, artworkDownloadTimeoutMs, this,
                              [this, key](NyroCappedDownload::Result result) {
                                  // Checked before decoding to spare the work for a track already
                                  // gone. showArtworkFor checks again, as the track can also
                                  // change during the decoding.
                                  if (!result.body || key != m_artworkID)
                                      return;
                                  runDetached<QImage>([body = *result.body] { return NyroArtworkImage::decode(body); },
                                                      [this, key](QImage image) { showArtworkFor(key, image); });
                              });
}

// A cover that arrives for a track no longer shown is dropped.
void MediaService::showArtworkFor(const QString &key, const QImage &image)
{
    // A null image is ignored, so a failed fetch cannot remove a cover that another source has
    // delivered.
    if (key == m_artworkID && !image.isNull())
        setArtwork(image);
}

void MediaService::playPause()
{
    sendCommand(NyroMediaBridge::togglePlayPauseCommand, QStringLiteral("playpause"));
    // Flips the shown state without waiting for the player. The follow-up refresh then replaces
    // this guess with what is actually reported.
    setIsPlaying(!m_isPlaying);
    m_followUpTimer.start();
}

double MediaService::elapsedNow() const
{
    if (!hasProgress())
        return 0;
    // Extrapolates from the last reading: position 30 s at rate 1.5, read 4000 ms ago, gives 36 s,
    // or 35 s if the track is only 35 s long. A rate of 0 leaves the position where it was read.
    double at = m_elapsed;
    if (m_rate > 0 && m_elapsedRead.isValid())
        at += m_rate * double(m_elapsedRead.elapsed()) / 1000.0;
    return std::clamp(at, 0.0, m_duration);
}

void MediaService::seek(double seconds)
{
    // NaN must be turned away here, since clamping would let it through to the bridge.
    if (!canSeek() || !std::isfinite(seconds))
        return;
    const double to = std::clamp(seconds, 0.0, m_duration);
    if (NyroMediaBridge *bridge = m_platform.mediaBridge.get())
        bridge->seek(to);
    // Moves the local clock at once, so the new position shows before the next reading.
    setProgress(m_duration, to, m_rate, m_canSeek);
}

void MediaService::setProgress(double duration, double elapsed, double rate, bool canSeek)
{
    // The duration governs the rest: unless it is finite and above 0, position, rate and
    // seekability are all reset. With a duration of 200, a position of 250 becomes 200.
    const bool valid = std::isfinite(duration) && duration > 0;
    duration = valid ? duration : 0;
    elapsed = valid && std::isfinite(elapsed) ? std::clamp(elapsed, 0.0, duration) : 0;
    rate = valid && std::isfinite(rate) && rate > 0 ? rate : 0;
    canSeek = valid && canSeek;
    // A reading that only confirms the position the clock already shows is no news.
    const bool same = duration == m_duration && canSeek == m_canSeek && rate == m_rate
                      && std::abs(elapsed - elapsedNow()) < 0.5;
    // Must come after the comparison, because elapsedNow() uses the old reading and its clock. Say
    // 40 s was read 2 s ago at rate 1: the clock shows 42, so a new reading of 42.3 is stored but
    // not signalled.
    m_elapsedRead.start();
    m_duration = duration;
    m_elapsed = elapsed;
    m_rate = rate;
    m_canSeek = canSeek;
    if (!same)
        emit progressChanged();
}

void MediaService::next()
{
    // Nothing shown changes yet; the new track appears with the follow-up refresh or an earlier
    // one.
    sendCommand(NyroMediaBridge::nextTrackCommand, QStringLiteral("next track"));
    m_followUpTimer.start();
}

void MediaService::previous()
{
    sendCommand(NyroMediaBridge::previousTrackCommand, QStringLiteral("previous track"));
    m_followUpTimer.start();
}

void MediaService::sendCommand(qint64 bridgeCommand, const QString &scriptCommand)
{
    NyroMediaBridge *bridge = m_platform.mediaBridge.get();
    // Exactly one path is taken: scripts serve only when the bridge is absent or reports itself
    // unavailable.
    if (bridge && bridge->isAvailable())
        bridge->sendMediaCommand(bridgeCommand);
    else
        controlPlayer(scriptCommand);
}

void MediaService::controlPlayer(const QString &command)
{
    std::shared_ptr<NyroScriptRunner> runner = m_platform.scriptRunner;
    if (!runner)
        return;
    // The name shown picks the target: Spotify for its own, Music for every other name, the empty
    // one included.
    const QString application =
        m_playerName == NyroPlayerScripts::spotify ? NyroPlayerScripts::spotify : NyroPlayerScripts::music;
    // The script text is built on the calling thread and only its run goes to the pool. Its answer
    // is dropped, so a failed command shows only through the next refresh.
    m_scripts.start([runner, script = NyroPlayerScripts::controlScript(application, command)] {
        runner->resultText(script);
    });
}

QList<NyroMediaPlayer> MediaService::players() const
{
    QList<NyroMediaPlayer> shown;
    if (!m_platform.mediaBridge)
        return shown;
    // Taken by value, so the number added below changes only this list and not the bridge's own
    // entry.
    for (NyroMediaPlayer player : m_platform.mediaBridge->players()) {
        if (player.ignored)
            continue;
        // Two windows of the same program read apart in a menu: "mpv", "mpv (2)".
        const auto same = std::count_if(shown.cbegin(), shown.cend(), [&](const NyroMediaPlayer &other) {
            // Compares without the number already added, so that a third "mpv" matches both "mpv"
            // and "mpv (2)" and becomes "mpv (3)".
            return other.name.section(QStringLiteral(" ("), 0, 0) == player.name;
        });
        if (same > 0)
            player.name += QStringLiteral(" (%1)").arg(same + 1);
        shown.append(player);
    }
    return shown;
}

QList<NyroMediaPlayer> MediaService::allPlayers() const
{
    // Ignored players are included and names stay as the bridge gives them, without the numbering
    // of players().
    return m_platform.mediaBridge ? m_platform.mediaBridge->players() : QList<NyroMediaPlayer>();
}

QString MediaService::followedPlayer() const
{
    return m_platform.mediaBridge ? m_platform.mediaBridge->followedPlayer() : QString();
}

QString MediaService::followedPlayerName() const
{
    const QString id = followedPlayer();
    // Searches the filtered, numbered list, so the name equals the one in the menu. An ignored or
    // unknown player gives an empty name, for which applySystemInfo puts in its general one.
    for (const NyroMediaPlayer &player : players()) {
        if (player.id == id)
            return player.name;
    }
    return {};
}

void MediaService::choosePlayer(const QString &id)
{
    if (m_platform.mediaBridge)
        m_platform.mediaBridge->choosePlayer(id);
}

void MediaService::setIgnoredPlayers(const QStringList &names)
{
    if (m_platform.mediaBridge)
        m_platform.mediaBridge->setIgnoredPlayers(names);
}

void MediaService::setTitle(const QString &value)
{
    // Stored before signalling, so that slots read the new value. This and the setters below
    // signal on every call, even for an equal value; only setProgress holds back.
    m_title = value;
    emit titleChanged();
    emit changed();
}

void MediaService::setArtist(const QString &value)
{
    m_artist = value;
    emit artistChanged();
    emit changed();
}

void MediaService::setAlbum(const QString &value)
{
    m_album = value;
    emit albumChanged();
    emit changed();
}

void MediaService::setArtwork(const QImage &value)
{
    // A null image is a valid value and means that there is no cover.
    m_artwork = value;
    emit artworkChanged();
    emit changed();
}

void MediaService::setIsPlaying(bool value)
{
    m_isPlaying = value;
    emit isPlayingChanged();
    emit changed();
}

void MediaService::setPlayerName(const QString &value)
{
    m_playerName = value;
    emit playerNameChanged();
    emit changed();
}

void MediaService::setHasTrack(bool value)
{
    m_hasTrack = value;
    emit hasTrackChanged();
    emit changed();
}
