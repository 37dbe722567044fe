#pragma once

#include <QString>
#include <memory>

class NyroClock;
class NyroPasteboard;
class NyroWorkspace;
class NyroDefaults;
class NyroLoginItem;
class NyroSound;
class NyroScreens;
class NyroEventStore;
class NyroShortcutsTool;
class NyroMediaBridge;
class NyroScriptRunner;
class NyroAppearance;
class NyroCameraDevices;
class NyroMotionPreference;

// Everything Nyro asks of the operating system, handed to the store, the window controller and the
// services at creation. system() builds the real set for the platform Nyro was built for; tests build
// their own, replacing only what cannot run here or what they must drive step by step.
struct NyroPlatform {
    std::shared_ptr<NyroClock> clock;
    std::shared_ptr<NyroPasteboard> pasteboard;
    std::shared_ptr<NyroWorkspace> workspace;
    std::shared_ptr<NyroDefaults> defaults;
    std::shared_ptr<NyroLoginItem> loginItem;
    std::shared_ptr<NyroSound> sound;
    std::shared_ptr<NyroScreens> screens;
    std::shared_ptr<NyroEventStore> eventStore;
    std::shared_ptr<NyroShortcutsTool> shortcuts;
    std::shared_ptr<NyroMediaBridge> mediaBridge;
    std::shared_ptr<NyroScriptRunner> scriptRunner;
    std::shared_ptr<NyroAppearance> appearance;
    std::shared_ptr<NyroCameraDevices> cameras;
    std::shared_ptr<NyroMotionPreference> motion;
    // Where Nyro keeps files of its own (pinned clipboard images); none keeps them in memory only.
    QString dataFolder;

    static NyroPlatform system();
};
