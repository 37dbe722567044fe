/*
 * Puts a folder store, which must be given, and an optional second store behind one interface.
 * Reads return the folder's entries first and append the other's, and a save is routed by its
 * calendar identifier. Access requests and the settings page go to the folder alone, the change
 * and failure handlers to the second store alone.
 */
#include "platform/linux/calendar/NyroCombinedEventStore.h"

#include "platform/linux/calendar/NyroVdirEventStore.h"

#include <algorithm>

NyroCombinedEventStore::NyroCombinedEventStore(std::shared_ptr<NyroVdirEventStore> folder,
                                               std::shared_ptr<NyroEventStore> eds)
    : m_folder(std::move(folder)), m_eds(std::move(eds))
{
}

NyroCombinedEventStore::~NyroCombinedEventStore() = default;

NyroEventStore::Access NyroCombinedEventStore::access() const
{
    const Access folder = m_folder->access();
    if (folder == Access::FullAccess || (m_eds && m_eds->access() == Access::FullAccess))
        return Access::FullAccess;
    // Lesser states of the second store are not passed on: the caller sees the folder's state, the
    // one requestAccess() acts on.
    return folder;
}

std::optional<QString> NyroCombinedEventStore::requestAccess() { return m_folder->requestAccess(); }

QUrl NyroCombinedEventStore::accessSettingsUrl() const { return m_folder->accessSettingsUrl(); }

QList<NyroEventStore::Occurrence> NyroCombinedEventStore::events(const QDateTime &start, const QDateTime &end) const
{
    // Plain concatenation: the result is not sorted across the two stores.
    QList<Occurrence> result = m_folder->events(start, end);
    if (m_eds)
        result += m_eds->events(start, end);
    return result;
}

QList<NyroEventStore::Calendar> NyroCombinedEventStore::calendars() const
{
    return m_eds ? m_folder->calendars() + m_eds->calendars() : m_folder->calendars();
}

std::optional<NyroEventStore::Calendar> NyroCombinedEventStore::defaultCalendarForNewEvents() const
{
    if (auto calendar = m_folder->defaultCalendarForNewEvents())
        return calendar;
    return m_eds ? m_eds->defaultCalendarForNewEvents() : std::nullopt;
}

std::optional<QString> NyroCombinedEventStore::saveEvent(const QString &calendarIdentifier, const QString &title,
                                                         const QDateTime &start, const QDateTime &end)
{
    if (m_eds) {
        // An identifier the second store does not list, even an unknown one, goes to the folder,
        // whose answer is returned.
        const QList<Calendar> own = m_eds->calendars();
        if (std::any_of(own.cbegin(), own.cend(), [&](const Calendar &c) { return c.identifier == calendarIdentifier; }))
            return m_eds->saveEvent(calendarIdentifier, title, start, end);
    }
    return m_folder->saveEvent(calendarIdentifier, title, start, end);
}

void NyroCombinedEventStore::setChangeHandler(std::function<void()> handler)
{
    if (m_eds)
        m_eds->setChangeHandler(std::move(handler));
}

void NyroCombinedEventStore::setFailureHandler(std::function<void(const QString &)> handler)
{
    if (m_eds)
        m_eds->setFailureHandler(std::move(handler));
}

bool NyroCombinedEventStore::readsOffMainThread() const
{
    // events() calls both stores on the caller's thread, so one that needs the main thread binds
    // the pair.
    return m_folder->readsOffMainThread() && (!m_eds || m_eds->readsOffMainThread());
}
