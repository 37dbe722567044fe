/*
 * Fills one NyroPlatform value with the Linux implementation of each service and hands it to the
 * caller. The services are built in sequence and held through shared pointers. The last step
 * installs a factory for live areas, which depends on the screens object made earlier and on there
 * being an X11 connection.
 */
#include "platform/NyroPlatform.h"

#include "platform/linux/desktop/NyroAutostartLoginItem.h"
#include "platform/linux/desktop/NyroCanberraSound.h"
#include "platform/linux/desktop/NyroCompanionShortcuts.h"
#include "platform/linux/desktop/NyroDesktopMotion.h"
#include "platform/linux/desktop/NyroDesktopWorkspace.h"
#include "platform/linux/config/NyroJsonDefaults.h"
#include "platform/linux/NyroLinuxScriptRunner.h"
#include "platform/linux/mpris/NyroMprisBridge.h"
#include "platform/linux/desktop/NyroPortalAppearance.h"
#include "platform/linux/camera/NyroQtCameraDevices.h"
#include "platform/linux/x11/NyroQtPasteboard.h"
#include "platform/linux/display/NyroQtScreens.h"
#include "platform/linux/system/NyroSystemClock.h"
#include "platform/linux/calendar/NyroCombinedEventStore.h"
#include "platform/linux/calendar/NyroEdsModule.h"
#include "platform/linux/calendar/NyroVdirEventStore.h"
#include "platform/linux/x11/NyroXcbLiveArea.h"
#include "platform/linux/x11/NyroXcbPointerRelay.h"
#include "platform/NyroLiveArea.h"

#include <QStandardPaths>

NyroPlatform NyroPlatform::system()
{
    NyroPlatform p;
    p.clock = std::make_shared<NyroSystemClock>();
    p.pasteboard = std::make_shared<NyroQtPasteboard>();
    p.workspace = std::make_shared<NyroDesktopWorkspace>();
    // The constructor loads the settings file, so stored values can be read as soon as this line
    // is done.
    p.defaults = std::make_shared<NyroJsonDefaults>(NyroJsonDefaults::standardPath());
    p.loginItem = std::make_shared<NyroAutostartLoginItem>();
    p.sound = std::make_shared<NyroCanberraSound>();
    p.appearance = std::make_shared<NyroPortalAppearance>();
    // Held under its concrete type as well, because pointerRelay() is called on it below.
    auto screens = std::make_shared<NyroQtScreens>();
    p.screens = screens;
    p.eventStore = std::make_shared<NyroCombinedEventStore>(std::make_shared<NyroVdirEventStore>(),
                                                            NyroEdsModule::createIfAvailable());
    p.shortcuts = std::make_shared<NyroCompanionShortcuts>();
    p.mediaBridge = std::make_shared<NyroMprisBridge>();
    p.scriptRunner = std::make_shared<NyroLinuxScriptRunner>();
    p.cameras = std::make_shared<NyroQtCameraDevices>();
    p.motion = std::make_shared<NyroDesktopMotion>();
    p.dataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/nyro");
    // Frames share the pointer check's connection, so that a check finds its answer already there.
    if (NyroXcbLiveArea::applicationConnection()) {
        // The factory captures the shared pointer, so the relay lives at least as long as the
        // installed factory, even if the screens object goes first.
        if (std::shared_ptr<NyroXcbPointerRelay> relay = screens->pointerRelay())
            NyroLiveArea::install([relay] { return std::make_unique<NyroXcbLiveArea>(relay); });
        else if (xcb_connection_t *x11 = NyroXcbLiveArea::applicationConnection())
            NyroLiveArea::install([x11] { return std::make_unique<NyroXcbLiveArea>(x11); });
    }
    // Other services join here as they are built.
    return p;
}
