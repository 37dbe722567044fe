#pragma once

#include "platform/NyroEventStore.h"

#include <memory>

class NyroVdirEventStore;

// The calendar folder and Evolution Data Server shown as one set of calendars. Access is there when
// either has calendars to show; the folder's own access request and settings page stay the folder's.
// New events go to the folder's first writable calendar, else to EDS's. Without EDS (none given) it is
// the folder alone.
class NyroCombinedEventStore : public NyroEventStore {
public:
    NyroCombinedEventStore(std::shared_ptr<NyroVdirEventStore> folder, std::shared_ptr<NyroEventStore> eds);
    ~NyroCombinedEventStore() override;

    Access access() const override;
    std::optional<QString> requestAccess() override;
    QUrl accessSettingsUrl() const override;
    QList<Occurrence> events(const QDateTime &start, const QDateTime &end) const override;
    QList<Calendar> calendars() const override;
    std::optional<Calendar> defaultCalendarForNewEvents() const override;
    std::optional<QString> saveEvent(const QString &calendarIdentifier, const QString &title,
                                     const QDateTime &start, const QDateTime &end) override;
    void setChangeHandler(std::function<void()> handler) override;
    void setFailureHandler(std::function<void(const QString &)> handler) override;
    bool readsOffMainThread() const override;

private:
    std::shared_ptr<NyroVdirEventStore> m_folder;
    std::shared_ptr<NyroEventStore> m_eds;
};
