#pragma once

#include "platform/NyroClock.h"

class NyroSystemClock : public NyroClock {
public:
    // UTC: cheap to read, and comparisons of instants need no zone.
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
};
