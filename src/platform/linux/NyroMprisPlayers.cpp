/*
 * Keeps one record per connection on the bus and ranks the records to pick the player to show.
 * Names create and remove records, while the note calls update only records that exist and ignore
 * unknown owners. Two running counters stand in for clock times, so a larger number means a later
 * event.
 */
#include "platform/linux/NyroMprisPlayers.h"

#include <tuple>

bool NyroMprisPlayers::addName(const QString &name, const QString &owner)
{
    // Asked before operator[] below, which inserts an empty record for an unknown owner.
    const bool isNew = !m_players.contains(owner);
    Player &player = m_players[owner];
    if (!player.names.contains(name))
        player.names.append(name);
    if (isNew)
        player.seenAt = ++m_arrivals;
    return isNew;
}

bool NyroMprisPlayers::removeName(const QString &name, const QString &owner)
{
    const auto it = m_players.find(owner);
    if (it == m_players.end())
        return false;
    it->names.removeAll(name);
    if (!it->names.isEmpty())
        return false;
    m_players.erase(it);
    return true;
}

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

std::optional<QString> NyroMprisPlayers::choose(const QStringList &excluded) const
{
    std::optional<QString> best;
    auto rank = [](const Player &p) {
        // Tuples compare from left to right, with false below true. Between two responsive
        // players, a playing one with changedAt 2 beats a paused one with changedAt 9.
        return std::tuple(p.responsive, p.status == playing, p.changedAt, p.seenAt);
    };
    for (auto it = m_players.cbegin(); it != m_players.cend(); ++it) {
        if (excluded.contains(it.key()))
            continue;
        if (!best || rank(it.value()) > rank(m_players.value(*best)))
            best = it.key();
    }
    return best;
}
