#pragma once

#include "platform/NyroCameraDevices.h"

#include <QString>
#include <atomic>
#include <mutex>

// Cameras through Qt Multimedia, loaded from their own library (platform/linux/camera/NyroQtCameraSession) the
// first time a camera is asked for. Linux asks no permission of its own: whoever can open the device may
// use it.
class NyroQtCameraDevices : public NyroCameraDevices {
public:
    // The library beside the program in the build tree, or under the library folder once installed.
    explicit NyroQtCameraDevices(QString moduleFile = defaultModuleFile());

    static QString defaultModuleFile();

    Access access() const override { return Access::authorized; }
    void requestAccess(std::function<void(bool granted)> answer) override { answer(true); }
    // Without the library there is no camera, with a note on standard error.
    bool hasDefaultDevice() const override;
    std::unique_ptr<NyroCameraSession> makeSession() override;

    // Whether the library has been loaded; nothing loads it before a camera is asked for.
    bool moduleLoaded() const;

private:
    struct Module {
        bool (*hasDefaultDevice)() = nullptr;
        NyroCameraSession *(*makeSession)() = nullptr;
    };
    // Loads the library once, on whichever thread asks first.
    const Module &module() const;

    QString m_moduleFile;
    mutable std::once_flag m_once;
    mutable Module m_module;
    mutable std::atomic<bool> m_loaded = false;
};
