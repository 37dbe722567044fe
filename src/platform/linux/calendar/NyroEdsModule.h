#pragma once

#include "platform/NyroEventStore.h"

#include <QDBusConnection>
#include <memory>

// Evolution Data Server's calendars, made only when EDS can answer: its source registry owns its name on
// the session bus or the bus can start it. Elsewhere no store, thread or bus connection is made for it.
namespace NyroEdsModule {

// The registry's bus name carries a version number that EDS raises now and then.
inline constexpr char registryPrefix[] = "org.gnome.evolution.dataserver.Sources";

// Asks the bus which names are owned and which it could start; starts nothing.
bool availableOn(const QDBusConnection &bus);

// The store when EDS is on the session bus, else none.
std::shared_ptr<NyroEventStore> createIfAvailable();

} // namespace NyroEdsModule
