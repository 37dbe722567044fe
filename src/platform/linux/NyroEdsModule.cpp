/*
 * Loads the library with the Evolution Data Server store, but only if the session bus shows that
 * EDS can answer. createIfAvailable() asks the bus first, then create() resolves one factory
 * function by name and hands its store to a shared_ptr. Each failure ends in a null pointer, so
 * callers must test the result.
 */
#include "platform/linux/NyroEdsModule.h"

#include "platform/NyroModuleFile.h"

#include <QDBusConnectionInterface>
#include <QLibrary>
#include <QStringList>
#include <algorithm>
#include <cstdio>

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
    // A registry already running settles the question without the second call. An invalid reply
    // counts as no names.
    const QDBusReply<QStringList> owned = daemon->registeredServiceNames();
    if (owned.isValid() && named(owned.value()))
        return true;
    const QDBusReply<QStringList> activatable = daemon->activatableServiceNames();
    return activatable.isValid() && named(activatable.value());
}

QString defaultFile() { return NyroModuleFile::find(QStringLiteral("libnyro-eds.so")); }

std::shared_ptr<NyroEventStore> create(const QString &file)
{
    if (file.isEmpty()) {
        std::fprintf(stderr, "nyro: the calendars of Evolution Data Server are not installed with this program\n");
        return {};
    }
    // Kept loaded for the life of the process: the store's worker and GLib's types live in it.
    QLibrary library(file);
    library.setLoadHints(QLibrary::PreventUnloadHint);
    using Factory = NyroEventStore *(*)();
    // resolve() loads the library itself, so a null result covers both a file that cannot be
    // loaded and a missing function.
    const auto factory = reinterpret_cast<Factory>(library.resolve("nyroCreateEdsEventStore"));
    if (!factory) {
        std::fprintf(stderr, "nyro: cannot load %s: %s\n", qPrintable(file), qPrintable(library.errorString()));
        return {};
    }
    return std::shared_ptr<NyroEventStore>(factory());
}

std::shared_ptr<NyroEventStore> createIfAvailable()
{
    if (!availableOn(QDBusConnection::sessionBus()))
        return {};
    return create();
}

} // namespace NyroEdsModule
