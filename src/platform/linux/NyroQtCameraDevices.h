#pragma once

#include "platform/NyroCameraDevices.h"

// Cameras through Qt Multimedia. Linux asks no permission of its own: whoever can open the device
// may use it.
class NyroQtCameraDevices : public NyroCameraDevices {
public:
    Access access() const override { return Access::authorized; }
    void requestAccess(std::function<void(bool granted)> answer) override { answer(true); }
    bool hasDefaultDevice() const override;
    std::unique_ptr<NyroCameraSession> makeSession() override;
};
