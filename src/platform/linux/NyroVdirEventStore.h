#pragma once

#include "platform/NyroEventStore.h"

// The user's calendars as a folder of calendar folders. Until events are read from it, access is reported
// as not yet determined, so the calendar shows its connect prompt.
class NyroVdirEventStore : public NyroEventStore {
public:
    Access access() const override { return Access::NotDetermined; }
    QList<Occurrence> events(const QDateTime &, const QDateTime &) const override { return {}; }
};
