#pragma once

#include <QJsonObject>

class NyroStore;

// The running instance's observable state for scripts (status bars). Never carries the note,
// to-do titles or clipboard texts: only their counts.
namespace NyroStateReport {
QJsonObject json(const NyroStore &store);
QString activityName(int kind);
} // namespace NyroStateReport
