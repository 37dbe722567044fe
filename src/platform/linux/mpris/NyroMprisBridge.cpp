/*
 * Follows media players over D-Bus without blocking: each question is an asynchronous call, and
 * its reply handler updates m_players, the shared record of owners, names and status. The
 * constructor subscribes to the bus, then counts discovery replies; fetches made before the count
 * reaches zero wait in m_waiting. A fetch takes an owner from m_players, reads its properties and
 * either answers or moves on to another owner, carrying its progress in an Attempt. The owner
 * whose answer was used becomes m_followed, which commands and seeking address.
 * nowPlayingChanged() carries no data: the new state is had through another fetch.
 */
#include "platform/linux/mpris/NyroMprisBridge.h"

#include "platform/linux/mpris/NyroMprisArtwork.h"
#include "platform/linux/mpris/NyroMprisMetadata.h"

#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <cmath>

namespace {

const QString &playerNamePrefix = NyroMprisPlayers::namePrefix;
const QString rootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString objectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString busService = QStringLiteral("org.freedesktop.DBus");
const QString busPath = QStringLiteral("/org/freedesktop/DBus");
const QString &artworkDataKey = NyroMediaBridge::artworkDataKey;

// Browsers register one name per process ("org.mpris.MediaPlayer2.chromium.instance4242"): any suffix is a player.
bool isPlayerName(const QString &name)
{
    // The size test turns down a name that is the prefix and nothing more. Listed names and owner
    // changes both pass through this filter.
    return name.startsWith(playerNamePrefix) && name.size() > playerNamePrefix.size();
}

// An empty result means the command has no method here, and sendMediaCommand() then sends nothing.
QString commandMethod(qint64 command)
{
    switch (command) {
    case NyroMediaBridge::togglePlayPauseCommand: return QStringLiteral("PlayPause");
    case NyroMediaBridge::nextTrackCommand: return QStringLiteral("Next");
    case NyroMediaBridge::previousTrackCommand: return QStringLiteral("Previous");
    default: return {};
    }
}

} // namespace

NyroMprisBridge::NyroMprisBridge(QObject *parent) : NyroMprisBridge(QDBusConnection::sessionBus(), parent) {}

NyroMprisBridge::NyroMprisBridge(const QDBusConnection &bus, QObject *parent)
    : NyroMediaBridge(parent), m_bus(bus), m_artwork(new NyroMprisArtwork(this))
{
    // The fetch that starts a cover load answers without the cover. This signal tells listeners
    // that a new fetch will find the bytes.
    connect(m_artwork, &NyroMprisArtwork::arrived, this, &NyroMediaBridge::nowPlayingChanged);
    if (!m_bus.isConnected()) {
        // Without a bus no discovery runs, so the bridge is ready at once; otherwise fetches would
        // wait in m_waiting for good.
        m_ready = true;
        return;
    }
    // Watch first, list second: a player appearing in between is seen twice, which is harmless.
    auto *watcher = new QDBusServiceWatcher(QStringLiteral("org.mpris.MediaPlayer2*"), m_bus,
                                            QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &NyroMprisBridge::onOwnerChanged);
    // The empty service name subscribes to every sender, and onPropertiesChanged() drops those
    // that are not known players. The argument match lets through only changes of the player
    // interface.
    m_bus.connect(QString(), objectPath, propertiesInterface, QStringLiteral("PropertiesChanged"),
                  {playerInterface}, QString(), this, SLOT(onPropertiesChanged(QDBusMessage)));
    discover();
}

NyroMprisBridge::~NyroMprisBridge() = default;

bool NyroMprisBridge::isAvailable() const
{
    return m_bus.isConnected();
}

// The bus tells of every player that comes or goes: with none on it there is nothing to read.
bool NyroMprisBridge::mayHavePlayers() const
{
    // A disconnected bus or an unfinished discovery also answers yes, since an empty list proves
    // nothing then.
    return !m_bus.isConnected() || !m_ready || !m_players.isEmpty();
}

int NyroMprisBridge::artworkLoads() const
{
    return m_artwork->loadsStarted();
}

QDBusPendingCallWatcher *NyroMprisBridge::call(const QDBusMessage &message)
{
    // Method calls go through here, which gives each one the callTimeoutMs limit, so a silent
    // player still produces a finished reply.
    ++m_callsMade;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message, callTimeoutMs), this);
    // deleteLater() waits for the event loop, so handlers that callers connect after this line
    // still run with a live watcher. As a child of the bridge, a watcher still pending goes away
    // with it.
    connect(watcher, &QDBusPendingCallWatcher::finished, watcher, &QObject::deleteLater);
    return watcher;
}

// An owner the bus no longer knows is forgotten. After another error, a time-out included, the
// player stays on record but is noted as unresponsive until a later reply or signal from it says
// otherwise.
void NyroMprisBridge::noteFailure(const QString &owner, const QDBusMessage &reply)
{
    const QString error = reply.errorName();
    if (error == u"org.freedesktop.DBus.Error.ServiceUnknown" || error == u"org.freedesktop.DBus.Error.NameHasNoOwner") {
        m_players.forget(owner);
        emit playersChanged();
    } else
        m_players.noteResponsive(owner, false);
}

// The players already on the bus: their names, each name's owner and each owner's status. Fetches wait
// for this, so that the first answer already prefers a playing player.
void NyroMprisBridge::discover()
{
    // The listing itself is the first step, and every further question raises the count before the
    // step that asked it is counted off, so zero is reached only at the end. With one player: 1
    // for the listing, 2 with its owner question, 1 when the listing is done, 3 with identity and
    // status, 2 after the owner reply, then 1 and 0.
    m_discoverySteps = 1;
    QDBusPendingCallWatcher *listing =
        call(QDBusMessage::createMethodCall(busService, busPath, busService, QStringLiteral("ListNames")));
    connect(listing, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *watcher) {
        const QDBusMessage reply = watcher->reply();
        const QStringList names = reply.arguments().value(0).toStringList();
        for (const QString &name : names) {
            if (!isPlayerName(name))
                continue;
            ++m_discoverySteps;
            QDBusMessage ask = QDBusMessage::createMethodCall(busService, busPath, busService,
                                                              QStringLiteral("GetNameOwner"));
            ask << name;
            connect(call(ask), &QDBusPendingCallWatcher::finished, this,
                    [this, name](QDBusPendingCallWatcher *watcher) {
                        const QString owner = watcher->reply().arguments().value(0).toString();
                        // An error reply can carry its text as the first argument, so the reply
                        // type is tested before that string is taken for an owner.
                        if (watcher->reply().type() == QDBusMessage::ReplyMessage && !owner.isEmpty()
                            && m_players.addName(name, owner)) {
                            readIdentity(owner, true);
                            readStatus(owner, true);
                        }
                        discoveryStepDone();
                    });
        }
        // Counted off whether or not the listing succeeded, so an error from the bus does not
        // leave fetches waiting.
        discoveryStepDone();
    });
}

void NyroMprisBridge::discoveryStepDone()
{
    if (--m_discoverySteps > 0 || m_ready)
        return;
    // Set before the queue is taken over: a fetch made from here on goes straight to fetchFrom(),
    // and the list walked below cannot grow.
    m_ready = true;
    const QList<Completion> waiting = std::exchange(m_waiting, {});
    for (const Completion &completion : waiting)
        fetchFrom(completion, {});
}

void NyroMprisBridge::readStatus(const QString &owner, bool duringDiscovery)
{
    // Raised before the call goes out, and counted off by the reply on success and failure alike.
    // A path that skipped discoveryStepDone() would hold back the waiting fetches.
    if (duringDiscovery)
        ++m_discoverySteps;
    QDBusMessage get = QDBusMessage::createMethodCall(owner, objectPath, propertiesInterface, QStringLiteral("Get"));
    get << playerInterface << QStringLiteral("PlaybackStatus");
    connect(call(get), &QDBusPendingCallWatcher::finished, this,
            [this, owner, duringDiscovery](QDBusPendingCallWatcher *watcher) {
                const QDBusMessage reply = watcher->reply();
                if (reply.type() == QDBusMessage::ReplyMessage) {
                    m_players.noteResponsive(owner, true);
                    const QVariant status = NyroMprisMetadata::plain(reply.arguments().value(0));
                    const bool changed = status.typeId() == QMetaType::QString
                                         && m_players.noteStatus(owner, status.toString());
                    // Nothing is announced during discovery, because fetches are held until it
                    // ends and then see this status anyway.
                    if (changed && !duringDiscovery)
                        emit nowPlayingChanged();
                } else {
                    noteFailure(owner, reply);
                }
                if (duringDiscovery)
                    discoveryStepDone();
            });
}

void NyroMprisBridge::readIdentity(const QString &owner, bool duringDiscovery)
{
    if (duringDiscovery)
        ++m_discoverySteps;
    QDBusMessage get = QDBusMessage::createMethodCall(owner, objectPath, propertiesInterface, QStringLiteral("Get"));
    get << rootInterface << QStringLiteral("Identity");
    connect(call(get), &QDBusPendingCallWatcher::finished, this,
            [this, owner, duringDiscovery](QDBusPendingCallWatcher *watcher) {
                const QDBusMessage reply = watcher->reply();
                const QVariant identity = reply.type() == QDBusMessage::ReplyMessage
                                              ? NyroMprisMetadata::plain(reply.arguments().value(0))
                                              : QVariant();
                const QString error = reply.errorName();
                // Only a vanished owner counts as a failure here. A player may answer this
                // question with an error and still play normally, so it is not noted as
                // unresponsive.
                if (error == u"org.freedesktop.DBus.Error.ServiceUnknown"
                    || error == u"org.freedesktop.DBus.Error.NameHasNoOwner") {
                    noteFailure(owner, reply);
                } else {
                    // A player without a readable Identity goes by its bus name.
                    m_players.noteIdentity(owner, identity.typeId() == QMetaType::QString ? identity.toString()
                                                                                         : QString());
                    if (!duringDiscovery) {
                        emit playersChanged();
                        emit nowPlayingChanged();
                    }
                }
                if (duringDiscovery)
                    discoveryStepDone();
            });
}

void NyroMprisBridge::onOwnerChanged(const QString &name, const QString &oldOwner, const QString &newOwner)
{
    if (!isPlayerName(name))
        return;
    bool changed = false;
    // A player that starts has no old owner and one that quits has no new owner; a name handed
    // over has both, so the old one is removed before the new one is added.
    if (!oldOwner.isEmpty())
        changed = m_players.removeName(name, oldOwner);
    if (!newOwner.isEmpty() && m_players.addName(name, newOwner)) {
        // Asked outside discovery, so the replies make their own announcements; the signals below
        // go out before they arrive.
        readIdentity(newOwner, false);
        readStatus(newOwner, false);
        changed = true;
    }
    if (changed) {
        emit playersChanged();
        emit nowPlayingChanged();
    }
}

void NyroMprisBridge::onPropertiesChanged(const QDBusMessage &message)
{
    // A signal's sender is given as its unique bus name, the same key under which m_players keeps
    // owners.
    const QString owner = message.service();
    if (!m_players.contains(owner))
        return;
    const QList<QVariant> arguments = message.arguments();
    const QVariantMap changed = NyroMprisMetadata::shallowMap(arguments.value(1));
    const QStringList invalidated = arguments.value(2).toStringList();

    const QVariant status = NyroMprisMetadata::plain(changed.value(QStringLiteral("PlaybackStatus")));
    if (status.typeId() == QMetaType::QString)
        m_players.noteStatus(owner, status.toString());
    // An invalidated property comes by name without its value, so a PlaybackStatus listed there is
    // noted as a change although no new status can be stored.
    if (changed.contains(QStringLiteral("Metadata")) || invalidated.contains(QStringLiteral("Metadata"))
        || invalidated.contains(QStringLiteral("PlaybackStatus")))
        m_players.noteChange(owner);
    // A player that speaks is alive again.
    m_players.noteResponsive(owner, true);
    // Announced whichever property changed, since a fetch reads all of them together.
    emit nowPlayingChanged();
}

void NyroMprisBridge::fetchNowPlaying(Completion completion)
{
    if (!m_ready) {
        m_waiting.append(std::move(completion));
        return;
    }
    fetchFrom(std::move(completion), {});
}

// Each round asks one owner and continues in its reply handler, passing along the owners already
// tried. Say the first player is silent, the second has no title and the third has one: the first
// costs one failure, the second is remembered as emptyOwner, and the third is shown.
void NyroMprisBridge::fetchFrom(Completion completion, Attempt attempt)
{
    const std::optional<QString> owner = m_players.choose(attempt.tried);
    if (!owner) {
        // Posted rather than called, so the completion does not run inside fetchNowPlaying()
        // itself but later, as it would after a real reply.
        QMetaObject::invokeMethod(this, [this, completion, attempt] { finishWithout(completion, attempt); },
                                  Qt::QueuedConnection);
        return;
    }
    QDBusMessage getAll = QDBusMessage::createMethodCall(*owner, objectPath, propertiesInterface, QStringLiteral("GetAll"));
    getAll << playerInterface;
    connect(call(getAll), &QDBusPendingCallWatcher::finished, this,
            [this, completion, attempt, owner = *owner](QDBusPendingCallWatcher *watcher) mutable {
                const QDBusMessage reply = watcher->reply();
                attempt.tried.append(owner);
                // Two failures end the search even if players remain, which limits the wait on
                // silent ones to two time-outs. finishWithout() then falls back on an untitled
                // answer met on the way.
                if (reply.type() != QDBusMessage::ReplyMessage) {
                    noteFailure(owner, reply);
                    // One more try with the next player, so that a silent one does not hide the others
                    // (each silent one costs a whole time-out).
                    if (++attempt.failures < 2)
                        fetchFrom(completion, attempt);
                    else
                        finishWithout(completion, attempt);
                    return;
                }
                m_players.noteResponsive(owner, true);
                NyroMprisReading reading = NyroMprisMetadata::read(
                    NyroMprisMetadata::shallowMap(reply.arguments().value(0)));
                m_players.noteStatus(owner, reading.status);
                // A player that stopped and dropped its track does not blank the panel while another
                // one has something to show; a person's pick is shown as it is.
                const QVariant title = reading.info.value(NyroMediaBridge::titleKey);
                if ((title.typeId() != QMetaType::QString || title.toString().isEmpty()) && owner != m_players.pinned()) {
                    // Only the first untitled answer is kept, from the owner choose() offered
                    // earliest. It does not count as a failure, so the search may pass over
                    // several.
                    if (attempt.emptyOwner.isEmpty()) {
                        attempt.emptyOwner = owner;
                        attempt.emptyInfo = reading.info;
                    }
                    fetchFrom(completion, attempt);
                    return;
                }
                // Asked only for the player about to be shown: the cache holds one address, and
                // asking for those passed over would replace it. Bytes not loaded yet are simply
                // left out of this answer.
                if (reading.artUrl.isValid()) {
                    if (const std::optional<QByteArray> bytes = m_artwork->bytes(reading.artUrl))
                        reading.info.insert(artworkDataKey, *bytes);
                }
                // Both fields are set before the completion runs, so a command or seek sent from
                // inside it reaches the player it was just told about.
                setFollowed(owner);
                m_followedTrackId = reading.trackId;
                completion(reading.info);
            });
}

void NyroMprisBridge::finishWithout(const Completion &completion, const Attempt &attempt)
{
    // The remembered player may have left the bus while others were being asked, in which case its
    // answer is dropped.
    if (!attempt.emptyOwner.isEmpty() && m_players.contains(attempt.emptyOwner)) {
        setFollowed(attempt.emptyOwner);
        completion(attempt.emptyInfo);
        return;
    }
    setFollowed({});
    completion(std::nullopt);
}

void NyroMprisBridge::sendMediaCommand(qint64 command)
{
    // When the followed player is not eligible, choose() names the target instead.
    const QString method = commandMethod(command);
    // The player on screen, so that a button steers what the person sees.
    const std::optional<QString> owner =
        m_players.isEligible(m_followed) ? std::optional<QString>(m_followed) : m_players.choose();
    if (method.isEmpty() || !owner)
        return;
    // Success announces nothing here; the effect shows once the player sends its own
    // PropertiesChanged signal.
    connect(call(QDBusMessage::createMethodCall(*owner, objectPath, playerInterface, method)),
            &QDBusPendingCallWatcher::finished, this, [this, owner = *owner](QDBusPendingCallWatcher *watcher) {
                if (watcher->reply().type() != QDBusMessage::ReplyMessage)
                    noteFailure(owner, watcher->reply());
            });
}

void NyroMprisBridge::seek(double seconds)
{
    // SetPosition must name the track it is meant for, so nothing is sent without a track id. NaN
    // and infinity are refused because converting them to an integer is undefined.
    if (m_followed.isEmpty() || m_followedTrackId.isEmpty() || !m_players.isEligible(m_followed)
        || !std::isfinite(seconds))
        return;
    QDBusMessage setPosition =
        QDBusMessage::createMethodCall(m_followed, objectPath, playerInterface, QStringLiteral("SetPosition"));
    // MPRIS counts in microseconds: 12.5 seconds becomes 12500000, and -3 is raised to 0. The
    // track id travels as an object path, which D-Bus treats as a different type from a string.
    setPosition << QVariant::fromValue(QDBusObjectPath(m_followedTrackId)) << qint64(qMax(0.0, seconds) * 1e6);
    connect(call(setPosition), &QDBusPendingCallWatcher::finished, this,
            [this, owner = m_followed](QDBusPendingCallWatcher *watcher) {
                if (watcher->reply().type() != QDBusMessage::ReplyMessage) {
                    noteFailure(owner, watcher->reply());
                    return;
                }
                // Position is not announced when it moves: read the player again to show where it is now.
                emit nowPlayingChanged();
            });
}

void NyroMprisBridge::setFollowed(const QString &owner)
{
    // Completed fetches come through here, often with the same owner; without this test each would
    // announce a changed player list.
    if (m_followed == owner)
        return;
    m_followed = owner;
    emit playersChanged();
}

QList<NyroMediaPlayer> NyroMprisBridge::players() const
{
    QList<NyroMediaPlayer> list;
    // Ignored players are listed too, with their flag set. The id is the owner's bus name, the
    // value choosePlayer() hands to pin().
    for (const QString &owner : m_players.ownersByArrival())
        list.append({owner, m_players.displayName(owner), m_players.isIgnored(owner)});
    return list;
}

void NyroMprisBridge::choosePlayer(const QString &id)
{
    // No fetch starts here. The pick takes effect in the next one, where a pinned player is shown
    // even without a title.
    m_players.pin(id);
    emit playersChanged();
    emit nowPlayingChanged();
}

void NyroMprisBridge::setIgnoredPlayers(const QStringList &names)
{
    m_players.setIgnored(names);
    // Both signals are needed: ignoring changes the flags in players() and can change which player
    // the next fetch chooses.
    emit playersChanged();
    emit nowPlayingChanged();
}
