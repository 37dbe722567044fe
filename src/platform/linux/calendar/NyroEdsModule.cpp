/*
 * Makes the event store only once the bus has named a matching service: createIfAvailable asks
 * availableOn first and returns an empty pointer when it says no.
 */
#include "platform/linux/calendar/NyroEdsModule.h"

#include "platform/linux/calendar/NyroEdsEventStore.h"

#include <QDBusConnectionInterface>
#include <QStringList>
#include <algorithm>

namespace NyroEdsModule {

bool availableOn(const QDBusConnection &bus)
{
    if (!bus.isConnected())
        return false;
    QDBusConnectionInterface *daemon = bus.interface();
    if (!daemon)
        return false;
    const auto named = [](const QStringList &names) {
        return std::any_of(names.cbegin(), names.cend(),
                           [](const QString &n) { return n.startsWith(QLatin1String(registryPrefix)); });
    };
    // Owned names are asked for first, so a running registry saves the second call. An error reply
    // counts as no match and falls through to the startable names.
    const QDBusReply<QStringList> owned = daemon->registeredServiceNames();
    if (owned.isValid() && named(owned.value()))
        return true;
    const QDBusReply<QStringList> activatable = daemon->activatableServiceNames();
    return activatable.isValid() && named(activatable.value());
}

std::shared_ptr<NyroEventStore> createIfAvailable()
{
    if (!availableOn(QDBusConnection::sessionBus()))
        return {};
    return std::make_shared<NyroEdsEventStore>();
}

} // namespace NyroEdsModule
