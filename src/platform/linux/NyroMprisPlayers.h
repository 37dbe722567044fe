#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// The MPRIS players on the bus and which one to show. A player is keyed by its unique connection name:
// one process may own several well-known names (a player registering both "org.mpris.MediaPlayer2.vlc"
// and "org.mpris.MediaPlayer2.vlc.instance4242" is one player), and signals arrive from that name.
class NyroMprisPlayers {
public:
    static inline const QString playing = QStringLiteral("Playing");

    // True when the owner was not known before. Arriving is no change of state: a player that opens
    // with nothing to show does not push aside a paused one that has a track.
    bool addName(const QString &name, const QString &owner);
    // True when the owner has no name left and is forgotten.
    bool removeName(const QString &name, const QString &owner);
    bool contains(const QString &owner) const { return m_players.contains(owner); }
    bool isEmpty() const { return m_players.isEmpty(); }
    QStringList owners() const { return m_players.keys(); }

    void forget(const QString &owner) { m_players.remove(owner); }

    // A status read from the player or announced by it; true when it differs from the one known.
    bool noteStatus(const QString &owner, const QString &status);
    // The track (or anything else the player shows) changed.
    void noteChange(const QString &owner);
    // A player that let a call time out is passed over while another one answers.
    void noteResponsive(const QString &owner, bool responsive);

    // The player to show: one that answers before one that did not, then a playing one, then the one
    // whose state changed last, then the one that arrived last.
    std::optional<QString> choose(const QStringList &excluded = {}) const;

private:
    struct Player {
        QStringList names;
        QString status;
        quint64 changedAt = 0;
        quint64 seenAt = 0;
        bool responsive = true;
    };
    QHash<QString, Player> m_players;
    quint64 m_changes = 0;
    quint64 m_arrivals = 0;
};
