/*
 * Holds the store's handling of ignored player names: a list is tidied, kept in memory, written to
 * the defaults as compact JSON, passed to the media service if there is one, and then announced.
 * The signals come last, so a directly connected listener already finds the new list in place.
 */
#include "core/NyroStore.h"

#include "core/nowplaying/MediaService.h"
#include "platform/NyroDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>

// Keeps the first spelling and the original order: " Alpha ", "alpha", "", "Beta" becomes "Alpha",
// "Beta". Names are compared after trimming and without regard to case.
QStringList NyroStore::tidyPlayerNames(const QStringList &names)
{
    QStringList tidy;
    for (const QString &name : names) {
        const QString trimmed = name.trimmed();
        if (trimmed.isEmpty()
            || std::any_of(tidy.cbegin(), tidy.cend(),
                           [&](const QString &kept) { return kept.compare(trimmed, Qt::CaseInsensitive) == 0; }))
            continue;
        tidy.append(trimmed);
    }
    return tidy;
}

void NyroStore::setIgnoredPlayers(const QStringList &names)
{
    m_ignoredPlayers = tidyPlayerNames(names);
    m_platform.defaults->setData(ignoredPlayersKey,
                                 QJsonDocument(QJsonArray::fromStringList(m_ignoredPlayers)).toJson(QJsonDocument::Compact));
    if (m_media)
        m_media->setIgnoredPlayers(m_ignoredPlayers);
    emit ignoredPlayersChanged();
    emit stateChanged();
}
