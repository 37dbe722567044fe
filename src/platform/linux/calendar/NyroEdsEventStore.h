#pragma once

#include "platform/NyroEventStore.h"

#include <memory>

// The calendars of Evolution Data Server, the store behind GNOME Calendar, Evolution and the online
// accounts: every enabled calendar of its source registry, spoken to over D-Bus, with recurrences
// expanded here by libical as the calendar folder's are.
//
// Nothing here waits on EDS on the calling thread. A worker thread with a bus connection of its own
// reads the registry, opens the calendars, follows their changes through calendar views and keeps a
// copy of the windows asked for; the calling thread reads that copy and hears through the change
// handler when it is new. A window not loaded yet answers what is known of it and is loaded meanwhile.
// Without EDS on the bus, or with one that speaks other interfaces, the store simply has no calendars.
class NyroEdsEventStore : public NyroEventStore {
public:
    enum class State { starting, ready, absent };
    // Changes arriving together are read once.
    static constexpr int settleMs = 120;
    // The visible week and this week, with one to spare.
    static constexpr int keptWindows = 3;

    NyroEdsEventStore();
    ~NyroEdsEventStore() override;

    State state() const;
    bool owns(const QString &calendarIdentifier) const;

    Access access() const override;
    std::optional<QString> requestAccess() override;
    QUrl accessSettingsUrl() const override;
    QList<Occurrence> events(const QDateTime &start, const QDateTime &end) const override;
    QList<Calendar> calendars() const override;
    std::optional<Calendar> defaultCalendarForNewEvents() const override;
    // Handed to the worker: the event is shown at once and a failure arrives through the failure handler.
    std::optional<QString> saveEvent(const QString &calendarIdentifier, const QString &title,
                                     const QDateTime &start, const QDateTime &end) override;
    void setChangeHandler(std::function<void()> handler) override;
    void setFailureHandler(std::function<void(const QString &)> handler) override;
    // What it answers is a copy kept under a lock; the reading itself happens on its own thread.
    bool readsOffMainThread() const override { return true; }

    struct Shared;

private:
    std::unique_ptr<Shared> d;
};
