#pragma once

#include "platform/NyroMediaBridge.h"

#include <QList>

// A now-playing bridge that answers each fetch with `answer` (later, on the main thread), or keeps
// the completions when `holdFetches` is set until releaseHeld() answers them. Records commands.
class FakeMediaBridge : public NyroMediaBridge {
public:
    bool available = true;
    std::optional<QVariantMap> answer;
    bool holdFetches = false;
    QList<Completion> held;
    int fetches = 0;
    QList<qint64> commands;
    // Several players: what players() answers, who is followed, and what the service passed on.
    QList<NyroMediaPlayer> playerList;
    QString followed;
    QStringList chosen;
    QStringList ignoredNames;
    // The bridge knows that no player exists.
    bool noPlayers = false;

    bool isAvailable() const override { return available; }

    void fetchNowPlaying(Completion completion) override
    {
        ++fetches;
        if (holdFetches) {
            held.append(std::move(completion));
            return;
        }
        QMetaObject::invokeMethod(this, [completion, info = answer] { completion(info); }, Qt::QueuedConnection);
    }

    void sendMediaCommand(qint64 command) override { commands.append(command); }

    QList<NyroMediaPlayer> players() const override { return playerList; }
    QString followedPlayer() const override { return followed; }
    void choosePlayer(const QString &id) override
    {
        chosen.append(id);
        followed = id;
        emit playersChanged();
    }
    void setIgnoredPlayers(const QStringList &names) override { ignoredNames = names; }
    bool mayHavePlayers() const override { return !noPlayers; }
    void setPlayers(const QList<NyroMediaPlayer> &list, const QString &followedId)
    {
        playerList = list;
        followed = followedId;
        emit playersChanged();
    }

    void releaseHeld()
    {
        const QList<Completion> completions = std::exchange(held, {});
        for (const Completion &completion : completions)
            completion(answer);
    }

    // Plays a player's change announcement.
    void announce() { emit nowPlayingChanged(); }
};
