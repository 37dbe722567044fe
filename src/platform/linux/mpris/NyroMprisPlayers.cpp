/*
 * Keeps the known players, keyed by bus owner, and picks the one to show. Names coming and going
 * create and drop entries, the note methods record what is learned about a player, and choose
 * weighs those records against the pin and the ignore list. Two running counters stand in for
 * clocks: one orders players by arrival, the other by latest change. Notes about an unknown owner
 * are ignored, so a reply that comes after its player has left does no harm.
 */
#include "platform/linux/mpris/NyroMprisPlayers.h"

#include <QRegularExpression>
#include <algorithm>
#include <tuple>

bool NyroMprisPlayers::addName(const QString &name, const QString &owner)
{
    // Has to be asked before the next line, since operator[] creates the missing entry. One owner
    // may hold several names, and just the first makes it a new player.
    const bool isNew = !m_players.contains(owner);
    Player &player = m_players[owner];
    if (!player.names.contains(name))
        player.names.append(name);
    if (isNew)
        player.seenAt = ++m_arrivals;
    return isNew;
}

// True only when the owner's last name went and the player was dropped with it.
bool NyroMprisPlayers::removeName(const QString &name, const QString &owner)
{
    const auto it = m_players.find(owner);
    if (it == m_players.end())
        return false;
    it->names.removeAll(name);
    if (!it->names.isEmpty())
        return false;
    forget(owner);
    return true;
}

void NyroMprisPlayers::forget(const QString &owner)
{
    m_players.remove(owner);
    // A pin must not outlive its player, or it would name an owner that no longer exists.
    if (m_pinned == owner)
        m_pinned.clear();
}

// True means the stored status changed. Going from empty to "Playing" returns true without a new
// change stamp; "Playing" to "Paused" returns true and stamps it.
bool NyroMprisPlayers::noteStatus(const QString &owner, const QString &status)
{
    const auto it = m_players.find(owner);
    if (it == m_players.end() || it->status == status)
        return false;
    // The first status read only tells what the player was doing all along.
    if (!it->status.isEmpty())
        it->changedAt = ++m_changes;
    it->status = status;
    return true;
}

void NyroMprisPlayers::noteChange(const QString &owner)
{
    const auto it = m_players.find(owner);
    if (it != m_players.end())
        it->changedAt = ++m_changes;
}

void NyroMprisPlayers::noteResponsive(const QString &owner, bool responsive)
{
    const auto it = m_players.find(owner);
    if (it != m_players.end())
        it->responsive = responsive;
}

void NyroMprisPlayers::noteIdentity(const QString &owner, const QString &identity)
{
    const auto it = m_players.find(owner);
    if (it == m_players.end())
        return;
    it->identity = identity.trimmed();
    // Set even for an empty identity: the question has been answered, and isEligible need not hold
    // the player back any longer.
    it->identityKnown = true;
}

bool NyroMprisPlayers::matches(const QStringList &ignored, const QStringList &busNames, const QString &identity)
{
    // Cuts a per-instance ending, so "player.instance42" is also tried as "player" and one ignore
    // entry covers every instance.
    static const QRegularExpression instance(QStringLiteral("\\.instance[^.]*$"));
    QStringList candidates;
    if (!identity.isEmpty())
        candidates.append(identity);
    for (const QString &name : busNames) {
        const QString suffix = name.startsWith(namePrefix) ? name.mid(namePrefix.size()) : name;
        candidates.append(suffix);
        QString base = suffix;
        base.remove(instance);
        if (base != suffix)
            candidates.append(base);
    }
    for (const QString &entry : ignored) {
        const QString wanted = entry.trimmed();
        // A blank entry is skipped so that it cannot match an empty candidate. The others must
        // equal a whole candidate, not just part of it.
        if (wanted.isEmpty())
            continue;
        for (const QString &candidate : std::as_const(candidates)) {
            if (candidate.compare(wanted, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

bool NyroMprisPlayers::isIgnored(const QString &owner) const
{
    const auto it = m_players.constFind(owner);
    return it != m_players.cend() && matches(m_ignored, it->names, it->identity);
}

// While an ignore list exists, a player with unread identity is held back, since an entry might
// match that identity.
bool NyroMprisPlayers::isEligible(const QString &owner) const
{
    const auto it = m_players.constFind(owner);
    // The Identity only matters to the ignore list; without one, a player is shown as soon as it is seen.
    return it != m_players.cend() && (it->identityKnown || m_ignored.isEmpty()) && !isIgnored(owner);
}

void NyroMprisPlayers::pin(const QString &owner)
{
    // An unknown owner clears the pin.
    m_pinned = m_players.contains(owner) ? owner : QString();
}

std::optional<QString> NyroMprisPlayers::choose(const QStringList &excluded) const
{
    // The pin beats any ranking, even when its player is paused or unresponsive. If excluded or
    // ineligible it is passed over for this call but stays set.
    if (!m_pinned.isEmpty() && !excluded.contains(m_pinned) && isEligible(m_pinned))
        return m_pinned;
    std::optional<QString> best;
    auto rank = [](const Player &p) {
        // Compared left to right: a responsive paused player beats an unresponsive playing one,
        // and a playing one with change 2 beats a paused one with change 9. Arrival numbers are
        // distinct, so there are no ties.
        return std::tuple(p.responsive, p.status == playing, p.changedAt, p.seenAt);
    };
    for (auto it = m_players.cbegin(); it != m_players.cend(); ++it) {
        if (excluded.contains(it.key()) || !isEligible(it.key()))
            continue;
        if (!best || rank(it.value()) > rank(m_players.value(*best)))
            best = it.key();
    }
    return best;
}

QString NyroMprisPlayers::displayName(const QString &owner) const
{
    const auto it = m_players.constFind(owner);
    if (it == m_players.cend())
        return {};
    if (!it->identity.isEmpty())
        return it->identity;
    // value(0) gives an empty string instead of failing when there are no names.
    const QString name = it->names.value(0);
    return name.startsWith(namePrefix) ? name.mid(namePrefix.size()) : name;
}

QStringList NyroMprisPlayers::ownersByArrival() const
{
    QStringList owners = m_players.keys();
    std::sort(owners.begin(), owners.end(), [this](const QString &a, const QString &b) {
        return m_players.value(a).seenAt < m_players.value(b).seenAt;
    });
    return owners;
}
