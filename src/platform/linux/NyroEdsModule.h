#pragma once

#include "platform/NyroEventStore.h"

#include <QDBusConnection>
#include <QString>
#include <memory>

// Evolution Data Server's calendars, loaded from their own library only when EDS can answer: its source
// registry owns its name on the session bus or the bus can start it. Elsewhere neither that library nor
// libecal and the libraries beneath it are mapped.
namespace NyroEdsModule {

// The registry's bus name carries a version number that EDS raises now and then.
inline constexpr char registryPrefix[] = "org.gnome.evolution.dataserver.Sources";

// Asks the bus which names are owned and which it could start; starts nothing.
bool availableOn(const QDBusConnection &bus);

// Beside the program in the build tree, under the library folder once installed; empty when neither.
QString defaultFile();

// Loads the library at `file` and makes a store; none, with a note on standard error, when it cannot.
std::shared_ptr<NyroEventStore> create(const QString &file = defaultFile());

// The store when EDS is on the session bus, else none (nothing is loaded then).
std::shared_ptr<NyroEventStore> createIfAvailable();

} // namespace NyroEdsModule
