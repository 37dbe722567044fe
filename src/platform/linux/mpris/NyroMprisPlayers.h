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
    static inline const QString namePrefix = QStringLiteral("org.mpris.MediaPlayer2.");

    // True when the owner was not known before. Arriving is no change of state: a player that opens
    // with nothing to show does not push aside a paused one that has a track.
    bool addName(const QString &name, const QString &owner);
    // True when the owner has no name left and is forgotten.
    bool removeName(const QString &name, const QString &owner);
    bool contains(const QString &owner) const { return m_players.contains(owner); }
    bool isEmpty() const { return m_players.isEmpty(); }
    QStringList owners() const { return m_players.keys(); }

    void forget(const QString &owner);

    // A status read from the player or announced by it; true when it differs from the one known.
    bool noteStatus(const QString &owner, const QString &status);
    // The track (or anything else the player shows) changed.
    void noteChange(const QString &owner);
    // A player that let a call time out is passed over while another one answers.
    void noteResponsive(const QString &owner, bool responsive);
    // The player's Identity, or an empty text once asking for it failed. Until then the player is not
    // shown while some names are ignored, since an ignored name may be its Identity.
    void noteIdentity(const QString &owner, const QString &identity);

    // Names matched case-insensitively against the Identity and the bus name's suffix; a browser's
    // per-process suffix ("chromium.instance4242", "firefox.instance_1_23") also by its base name.
    void setIgnored(const QStringList &names) { m_ignored = names; }
    bool isIgnored(const QString &owner) const;
    static bool matches(const QStringList &ignored, const QStringList &busNames, const QString &identity);

    // A person's pick holds while that player stays on the bus and is not ignored.
    void pin(const QString &owner);
    QString pinned() const { return m_pinned; }

    // The player to show: a person's pick, else one that answers before one that did not, then a
    // playing one, then the one whose state changed last, then the one that arrived last. Ignored
    // players, and while names are ignored those whose Identity is not known yet, are never chosen.
    std::optional<QString> choose(const QStringList &excluded = {}) const;
    bool isEligible(const QString &owner) const;

    // The Identity, else the bus name's suffix.
    QString displayName(const QString &owner) const;
    // Owners in the order they arrived.
    QStringList ownersByArrival() const;

private:
    struct Player {
        QStringList names;
        QString status;
        QString identity;
        quint64 changedAt = 0;
        quint64 seenAt = 0;
        bool responsive = true;
        bool identityKnown = false;
    };
    QHash<QString, Player> m_players;
    QStringList m_ignored;
    QString m_pinned;
    quint64 m_changes = 0;
    quint64 m_arrivals = 0;
};
