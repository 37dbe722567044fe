/*
 * Turns the store's current state into one JSON object that a script can read. json() takes a
 * const store, first gathers what needs a loop or a check (activities, open tasks, players, notch
 * size), then returns the whole object in a single expression. The small functions beside it turn
 * an activity kind and the media service's title and artist into the text that goes in. The media
 * service, the pasteboard and the defaults may each be null, and each case has its own fallback
 * value.
 */
#include "app/NyroStateReport.h"

#include "platform/NyroDefaults.h"

#include "core/nowplaying/MediaService.h"
#include "core/NyroLanguage.h"
#include "core/NyroStore.h"
#include "platform/NyroPasteboard.h"

#include <QJsonArray>

QString NyroStateReport::activityName(int kind)
{
    // Taking an int lets the header do without the definition of NotchActivity: json() casts the
    // kind to int and this casts it back. There is no default case, so a compiler that warns about
    // unhandled enum values can point here when a kind is added.
    switch (NotchActivity::Kind(kind)) {
    case NotchActivity::Kind::downloads: return QStringLiteral("downloads");
    case NotchActivity::Kind::shelf: return QStringLiteral("shelf");
    case NotchActivity::Kind::tasks: return QStringLiteral("tasks");
    case NotchActivity::Kind::calendar: return QStringLiteral("calendar");
    case NotchActivity::Kind::music: return QStringLiteral("music");
    case NotchActivity::Kind::focus: return QStringLiteral("focus");
    case NotchActivity::Kind::reminder: return QStringLiteral("reminder");
    }
    // Reached for a number that matches no case. The null string becomes an empty "kind" in the
    // report; the entry itself is still written.
    return {};
}

// Track data as it is; the service's stand-ins are text keys and read in the chosen language, as in the panel.
QString NyroStateReport::shownTitle(const MediaService &media)
{
    // A real title is not looked up, so a song whose title happens to equal a text key keeps its
    // own name.
    return media.hasTrack() ? media.title() : NyroLanguage::text(media.title());
}

QString NyroStateReport::shownArtist(const MediaService &media)
{
    // With nothing playing the view's artist line is a hint to the person, not an artist.
    if (!media.hasTrack())
        return {};
    return media.artist() != MediaService::unknownArtist ? media.artist() : NyroLanguage::text(media.artist());
}

QJsonObject NyroStateReport::json(const NyroStore &store)
{
    QJsonArray activities;
    for (const NotchActivity &activity : store.notchActivities()) {
        QJsonObject entry{{QStringLiteral("kind"), activityName(int(activity.kind))}};
        // Only a reminder carries its title. An entry for tasks or the shelf shows its kind and
        // count alone, which keeps to-do titles out of the report as the header promises.
        if (activity.kind == NotchActivity::Kind::reminder)
            entry.insert(QStringLiteral("title"), activity.title);
        // For music and focus the key is left out altogether rather than written as 0, so a reader
        // has to expect entries without "count".
        if (activity.kind != NotchActivity::Kind::music && activity.kind != NotchActivity::Kind::focus)
            entry.insert(QStringLiteral("count"), activity.count);
        activities.append(entry);
    }
    const QSizeF compact = store.compactSize();
    // May be null; each use below checks it first.
    const MediaService *media = store.media();
    // Counts the tasks not yet done: with three tasks of which one is done, the report says
    // "tasks" 3 and "openTasks" 2.
    const auto openTasks = std::count_if(store.tasks().cbegin(), store.tasks().cend(),
                                         [](const NyroTask &t) { return !t.done; });
    // Every player on the bus, the ignored ones marked, so that a person can see why one is not shown.
    QJsonArray players;
    // Stays empty when there is no media service or when the followed id matches none of the
    // listed players; the report then gives null for "followedPlayer".
    QString followed;
    if (media) {
        // Players are matched by id and not by name, since two of them could show the same name.
        // The name is only what the report prints.
        const QString followedId = media->followedPlayer();
        for (const NyroMediaPlayer &player : media->allPlayers()) {
            players.append(QJsonObject{{QStringLiteral("name"), player.name},
                                       {QStringLiteral("id"), player.id},
                                       {QStringLiteral("ignored"), player.ignored},
                                       {QStringLiteral("followed"), player.id == followedId}});
            if (player.id == followedId)
                followed = player.name;
        }
    }
    // An object left empty means that the store gave no native notch size, and it is written as
    // null below, so a script can tell "no notch" from a notch with measurements.
    QJsonObject notch;
    if (const auto size = store.nativeNotchSize())
        notch = {{QStringLiteral("width"), size->width()}, {QStringLiteral("height"), size->height()}};

    // The keys at this level and inside its fixed groups are there on every call; what is absent
    // shows in the values. Without a media service the texts are empty, the flags false and
    // "players" an empty array. Without a pasteboard both clipboard abilities read true, so a
    // false means that an existing pasteboard reported the limit. Without defaults "savesFailing"
    // is false. Scripts look values up by these names, so renaming a key breaks them.
    return {
        {QStringLiteral("presentation"),
         QJsonObject{{QStringLiteral("expanded"), store.expanded()},
                     {QStringLiteral("preview"), store.preview()},
                     {QStringLiteral("pinned"), store.pinned()},
                     {QStringLiteral("isReceivingFiles"), store.isReceivingFiles()},
                     {QStringLiteral("panelIsVisible"), store.panelIsVisible()},
                     {QStringLiteral("selectedTab"), NyroTabs::rawValue(store.selectedTab())}}},
        {QStringLiteral("settings"),
         QJsonObject{{QStringLiteral("openOnHover"), store.openOnHover()},
                     {QStringLiteral("showNotchActivity"), store.showNotchActivity()},
                     {QStringLiteral("appearance"), store.appearance()},
                     {QStringLiteral("isLight"), store.isLight()},
                     {QStringLiteral("languageSelection"), store.languageSelection()},
                     {QStringLiteral("compactWidth"), store.compactWidth()},
                     {QStringLiteral("clipboardEnabled"), store.clipboardEnabled()},
                     {QStringLiteral("clipboardSeesOtherPrograms"),
                      !store.platform().pasteboard || store.platform().pasteboard->seesOtherPrograms()},
                     {QStringLiteral("clipboardNamesOwners"),
                      !store.platform().pasteboard || store.platform().pasteboard->namesOwners()},
                     {QStringLiteral("useSystemDoNotDisturb"), store.useSystemDoNotDisturb()},
                     {QStringLiteral("startAtLogin"), store.startAtLogin()},
                     {QStringLiteral("secondsSinceHover"), store.secondsSinceHover()},
                     {QStringLiteral("showOn"), store.showOn()},
                     {QStringLiteral("showOverFullScreen"), store.showOverFullScreen()},
                     {QStringLiteral("overTopBar"), store.overTopBar()},
                     {QStringLiteral("useXWayland"), store.useXWayland()},
                     {QStringLiteral("ignoredPlayers"), QJsonArray::fromStringList(store.ignoredPlayers())}}},
        {QStringLiteral("compactSize"),
         QJsonObject{{QStringLiteral("width"), compact.width()}, {QStringLiteral("height"), compact.height()}}},
        {QStringLiteral("nativeNotchSize"), notch.isEmpty() ? QJsonValue() : QJsonValue(notch)},
        {QStringLiteral("notchActivities"), activities},
        {QStringLiteral("media"),
         QJsonObject{{QStringLiteral("title"), media ? shownTitle(*media) : QString()},
                     {QStringLiteral("artist"), media ? shownArtist(*media) : QString()},
                     {QStringLiteral("album"), media ? media->album() : QString()},
                     {QStringLiteral("isPlaying"), media && media->isPlaying()},
                     {QStringLiteral("playerName"), media ? media->playerName() : QString()},
                     {QStringLiteral("hasTrack"), media && media->hasTrack()},
                     {QStringLiteral("players"), players},
                     {QStringLiteral("followedPlayer"), followed.isEmpty() ? QJsonValue() : QJsonValue(followed)}}},
        {QStringLiteral("focus"),
         QJsonObject{{QStringLiteral("isTimerRunning"), store.isTimerRunning()},
                     {QStringLiteral("secondsRemaining"), store.secondsRemaining()},
                     {QStringLiteral("sessionLength"), store.sessionLength()},
                     {QStringLiteral("timerFinished"), store.timerFinished()}}},
        // Changes are held in memory only while saving fails (a full disk).
        {QStringLiteral("savesFailing"), store.platform().defaults && store.platform().defaults->saveFailing()},
        {QStringLiteral("counts"),
         QJsonObject{{QStringLiteral("files"), int(store.files().size())},
                     {QStringLiteral("tasks"), int(store.tasks().size())},
                     {QStringLiteral("openTasks"), int(openTasks)},
                     {QStringLiteral("clipboardItems"), int(store.clipboardItems().size())},
                     {QStringLiteral("downloads"), int(store.downloads().size())},
                     {QStringLiteral("calendarEvents"), int(store.calendarEvents().size())}}},
    };
}
