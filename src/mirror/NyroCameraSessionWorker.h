#pragma once

#include <QObject>
#include <QImage>
#include <memory>

class NyroCameraDevices;
class NyroCameraSession;
class QThread;

// Owns the capture session and the one thread on which it is configured, started and stopped, so
// that requests run in the order they were made and a camera slow to wake never blocks the panel.
//
// Made on the main thread; start() and stop() may be called from there at any time. release() ends
// it: the session is stopped and let go of on its thread, then the worker and its thread delete
// themselves; the caller must not touch the worker afterwards.
class NyroCameraSessionWorker : public QObject {
    Q_OBJECT
public:
    explicit NyroCameraSessionWorker(std::shared_ptr<NyroCameraDevices> devices);
    ~NyroCameraSessionWorker() override;

    void start();
    void stop();
    void release();

signals:
    // A new picture, emitted on the thread the device delivers on.
    void frameArrived(const QImage &frame);

private:
    void startNow();
    void stopNow();

    std::shared_ptr<NyroCameraDevices> m_devices;
    QThread *m_thread;
    // Touched only on m_thread.
    std::unique_ptr<NyroCameraSession> m_session;
    bool m_configured = false;
};
