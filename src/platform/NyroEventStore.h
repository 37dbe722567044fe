#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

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
        QString calendar; // the identifier of the calendar that holds it
        // When this occurrence's reminders go off (its display and sound alarms), in no order.
        QList<QDateTime> alarms;
    };

    struct Calendar {
        QString identifier;
        QString title;
        QString colour; // "#RRGGBB" when the calendar names one
        bool writable = false;
        // Where it lives, in the person's own words (the account's name, the folder): shown beside a
        // title that two calendars share.
        QString source;

        bool operator==(const Calendar &) const = default;
    };

    virtual ~NyroEventStore() = default;
    virtual Access access() const = 0;
    // Asks for access to the calendars. Answers an error text (a string-table key or the system's own
    // words) when the request itself failed; none when it was answered, granted or not.
    virtual std::optional<QString> requestAccess() = 0;
    // Where the user changes the access, for the button that sends them there.
    virtual QUrl accessSettingsUrl() const = 0;

    // Whether access() and events() may be called from a worker thread while the main thread goes on using
    // the calendar: a calendar read from disk says so, and its loads then leave the main thread.
    virtual bool readsOffMainThread() const { return false; }
    // Occurrences overlapping [start, end), recurrences expanded.
    virtual QList<Occurrence> events(const QDateTime &start, const QDateTime &end) const = 0;
    virtual QList<Calendar> calendars() const = 0;
    // Where new events go: none when no calendar can take one.
    virtual std::optional<Calendar> defaultCalendarForNewEvents() const = 0;
    // Saves one new event in the calendar; an error text when it could not be saved.
    virtual std::optional<QString> saveEvent(const QString &calendarIdentifier, const QString &title,
                                             const QDateTime &start, const QDateTime &end) = 0;

    // Calendars that change by themselves (a server's, another program's) say so here, on the thread
    // that owns the store; a save finished later reports its failure here.
    virtual void setChangeHandler(std::function<void()> handler) { Q_UNUSED(handler) }
    virtual void setFailureHandler(std::function<void(const QString &)> handler) { Q_UNUSED(handler) }
};
