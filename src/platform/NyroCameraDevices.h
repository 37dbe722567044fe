#pragma once

#include <QImage>
#include <functional>
#include <memory>

// One capture session on the default camera. Made, used and destroyed on the camera worker's thread
// only; starting may block that thread while the device wakes up.
class NyroCameraSession {
public:
    virtual ~NyroCameraSession() = default;
    // Attaches the default video device; false when there is none or it refuses to open.
    virtual bool configure() = 0;
    virtual bool isRunning() const = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    // Every new picture goes to the handler, on whichever thread the device delivers it.
    virtual void setFrameHandler(std::function<void(const QImage &)> handler) = 0;
};

// The cameras of the machine and the user's permission to use them.
class NyroCameraDevices {
public:
    enum class Access { notDetermined, authorized, denied };

    virtual ~NyroCameraDevices() = default;
    // Main thread.
    virtual Access access() const = 0;
    // Asks the user; the answer arrives later on the main thread.
    virtual void requestAccess(std::function<void(bool granted)> answer) = 0;
    virtual bool hasDefaultDevice() const = 0;
    // Called on the camera worker's thread, which then owns the session.
    virtual std::unique_ptr<NyroCameraSession> makeSession() = 0;
};
