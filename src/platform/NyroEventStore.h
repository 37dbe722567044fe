#pragma once

#include "core/NyroRecords.h"

#include <QDateTime>
#include <QList>

// The user's calendars.
class NyroEventStore {
public:
    enum class Access { NotDetermined, Denied, FullAccess };

    virtual ~NyroEventStore() = default;
    virtual Access access() const = 0;
    // Events overlapping [start, end), recurrences expanded.
    virtual QList<NyroEvent> events(const QDateTime &start, const QDateTime &end) const = 0;
};
