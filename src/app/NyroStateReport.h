#pragma once

#include <QJsonObject>

class MediaService;
class NyroStore;

// The running instance's observable state for scripts (status bars). Never carries the note,
// to-do titles or clipboard texts: only their counts.
namespace NyroStateReport {
QJsonObject json(const NyroStore &store);
QString activityName(int kind);
// The track's title and artist as the panel shows them, stand-ins in the chosen language; no artist
// while nothing plays.
QString shownTitle(const MediaService &media);
QString shownArtist(const MediaService &media);
} // namespace NyroStateReport
