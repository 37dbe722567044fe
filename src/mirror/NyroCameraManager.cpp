/*
 * Decides whether the camera may run and passes start and stop requests to a worker on another
 * thread. start() clears the old failure states and queues checkAccess(), which ends in a running
 * worker, a denied state or a missing-camera state. m_wantsPreview ties the steps together:
 * because the check and the permission answer come later, they look at it again before acting.
 */
#include "mirror/NyroCameraManager.h"

#include "mirror/NyroCameraSessionWorker.h"
#include "platform/NyroCameraDevices.h"

#include <QPointer>
#include <QTimer>

NyroCameraManager::NyroCameraManager(std::shared_ptr<NyroCameraDevices> devices, QObject *parent)
    : QObject(parent), m_devices(std::move(devices)), m_worker(new NyroCameraSessionWorker(m_devices))
{
    // Pictures come from the device's thread; a queued hop puts them on the main thread.
    connect(m_worker, &NyroCameraSessionWorker::frameArrived, this, &NyroCameraManager::frameArrived,
            Qt::QueuedConnection);
}

// The worker is not deleted here. release() queues its shutdown on its own thread, so closing the
// device does not hold up this destructor.
NyroCameraManager::~NyroCameraManager()
{
    m_wantsPreview = false;
    m_worker->release();
}

void NyroCameraManager::start()
{
    m_wantsPreview = true;
    setPermissionDenied(false);
    setCameraMissing(false);
    // A task of its own, dropped with the manager.
    QTimer::singleShot(0, this, &NyroCameraManager::checkAccess);
}

void NyroCameraManager::stop()
{
    m_wantsPreview = false;
    m_worker->stop();
}

// stop() may have run since this call was queued, so each outcome depends on m_wantsPreview.
// Without a device provider the result is the same as having no camera.
void NyroCameraManager::checkAccess()
{
    if (!m_devices) {
        if (m_wantsPreview)
            setCameraMissing(true);
        return;
    }
    switch (m_devices->access()) {
    case NyroCameraDevices::Access::notDetermined:
        // The answer may arrive after the manager is destroyed, so the callback holds a QPointer
        // instead of a bare this.
        m_devices->requestAccess([self = QPointer<NyroCameraManager>(this)](bool granted) {
            // A late answer must not start the camera once the tab is gone.
            if (!self || !self->m_wantsPreview)
                return;
            if (granted)
                self->startIfPresent();
            else
                self->setPermissionDenied(true);
        });
        break;
    case NyroCameraDevices::Access::authorized:
        if (m_wantsPreview)
            startIfPresent();
        break;
    case NyroCameraDevices::Access::denied:
        if (m_wantsPreview)
            setPermissionDenied(true);
        break;
    }
}

// Uses m_devices unchecked; checkAccess() has already returned if it is null.
void NyroCameraManager::startIfPresent()
{
    if (m_devices->hasDefaultDevice())
        m_worker->start();
    else
        setCameraMissing(true);
}

// Emits only on a real change, so start() can reset both states each time without causing needless
// updates.
void NyroCameraManager::setPermissionDenied(bool value)
{
    if (m_permissionDenied == value)
        return;
    m_permissionDenied = value;
    emit stateChanged();
}

void NyroCameraManager::setCameraMissing(bool value)
{
    if (m_cameraMissing == value)
        return;
    m_cameraMissing = value;
    emit stateChanged();
}
