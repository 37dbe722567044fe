#pragma once

#include "platform/linux/mpris/NyroMprisPlayers.h"
#include "platform/NyroMediaBridge.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>

class NyroMprisArtwork;
class QDBusPendingCallWatcher;

// The now-playing bridge over MPRIS on the session bus. It keeps the list of players from the bus's
// name-owner changes, reads the chosen player with one Properties.GetAll per fetch, and turns any
// PropertiesChanged of a player's Player interface, and players coming and going, into
// nowPlayingChanged(). Every call is asynchronous with a time-out, so a player that never answers
// delays one fetch and is then passed over.
class NyroMprisBridge final : public NyroMediaBridge {
    Q_OBJECT
public:
    static constexpr int callTimeoutMs = 3000;

    explicit NyroMprisBridge(QObject *parent = nullptr);
    explicit NyroMprisBridge(const QDBusConnection &bus, QObject *parent = nullptr);
    ~NyroMprisBridge() override;

    bool isAvailable() const override;
    bool mayHavePlayers() const override;
    void fetchNowPlaying(Completion completion) override;
    void sendMediaCommand(qint64 command) override;
    void seek(double seconds) override;
    QList<NyroMediaPlayer> players() const override;
    QString followedPlayer() const override { return m_followed; }
    void choosePlayer(const QString &id) override;
    void setIgnoredPlayers(const QStringList &names) override;

    // For the benchmark and tests: D-Bus calls sent so far, cover loads started so far.
    quint64 callsMade() const { return m_callsMade; }
    int artworkLoads() const;

private slots:
    void onPropertiesChanged(const QDBusMessage &message);

private:
    void discover();
    void discoveryStepDone();
    void onOwnerChanged(const QString &name, const QString &oldOwner, const QString &newOwner);
    void readStatus(const QString &owner, bool duringDiscovery);
    void readIdentity(const QString &owner, bool duringDiscovery);
    void setFollowed(const QString &owner);
    void noteFailure(const QString &owner, const QDBusMessage &reply);
    // One fetch going through the players in order of preference.
    struct Attempt {
        QStringList tried;
        int failures = 0;
        // The first player that answered with nothing to show, taken when no other has a track.
        QString emptyOwner;
        QVariantMap emptyInfo;
    };
    void fetchFrom(Completion completion, Attempt attempt);
    void finishWithout(const Completion &completion, const Attempt &attempt);
    QDBusPendingCallWatcher *call(const QDBusMessage &message);

    QDBusConnection m_bus;
    NyroMprisPlayers m_players;
    NyroMprisArtwork *m_artwork;
    // Fetches asked for before the players on the bus are known.
    QList<Completion> m_waiting;
    // The player whose information the last fetch gave; commands go to it.
    QString m_followed;
    // The track the last fetch showed, by its mpris:trackid, so a seek moves that track and no other.
    QString m_followedTrackId;
    int m_discoverySteps = 0;
    bool m_ready = false;
    quint64 m_callsMade = 0;
};
