#pragma once

#include <QObject>
#include <QImage>
#include <memory>

class NyroCameraDevices;
class NyroCameraSessionWorker;

// Asks for the camera, keeps the two failure states and starts and stops the session worker. The
// Mirror tab makes one when it appears and lets go of it with the view; destroying the manager
// stops the camera and frees the device on the worker's thread.
class NyroCameraManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool permissionDenied READ permissionDenied NOTIFY stateChanged)
    Q_PROPERTY(bool cameraMissing READ cameraMissing NOTIFY stateChanged)
public:
    explicit NyroCameraManager(std::shared_ptr<NyroCameraDevices> devices, QObject *parent = nullptr);
    ~NyroCameraManager() override;

    bool permissionDenied() const { return m_permissionDenied; }
    bool cameraMissing() const { return m_cameraMissing; }
    // True between start() and stop().
    bool wantsPreview() const { return m_wantsPreview; }

    void start();
    void stop();

signals:
    void stateChanged();
    // The newest picture, on the main thread.
    void frameArrived(const QImage &frame);

private:
    void checkAccess();
    void startIfPresent();
    void setPermissionDenied(bool value);
    void setCameraMissing(bool value);

    std::shared_ptr<NyroCameraDevices> m_devices;
    NyroCameraSessionWorker *m_worker; // ends itself after release()
    bool m_permissionDenied = false;
    bool m_cameraMissing = false;
    bool m_wantsPreview = false;
};
