#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// The user's calendars.
class NyroEventStore {
public:
    enum class Access { NotDetermined, Denied, FullAccess };

    // One occurrence of an event as the calendar holds it; the store makes its own records from these.
    struct Occurrence {
        QString identifier;
        QString title;
        QDateTime start;
        QDateTime end;
        bool allDay = false;
        QString location;
    };

    virtual ~NyroEventStore() = default;
    virtual Access access() const = 0;
    // Occurrences overlapping [start, end), recurrences expanded.
    virtual QList<Occurrence> events(const QDateTime &start, const QDateTime &end) const = 0;
};
