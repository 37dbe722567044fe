/*
 * Runs a capture session on a dedicated thread by turning each public call into a queued call to
 * this object, which lives on that thread. Calls posted from one thread therefore run in order,
 * and release() must be the last, since it ends the event loop that would serve any later ones.
 * The session is made on the first start and reused until release.
 */
#include "mirror/NyroCameraSessionWorker.h"

#include "platform/NyroCameraDevices.h"

#include <QCoreApplication>
#include <QThread>

NyroCameraSessionWorker::NyroCameraSessionWorker(std::shared_ptr<NyroCameraDevices> devices)
    : m_devices(std::move(devices)), m_thread(new QThread)
{
    m_thread->setObjectName(QCoreApplication::applicationName() + QStringLiteral(".camera.session"));
    // From here on, queued calls to this object run on m_thread. Qt refuses to move an object that
    // has a parent, which is why the worker is made without one.
    moveToThread(m_thread);
    connect(m_thread, &QThread::finished, this, &QObject::deleteLater);
    connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    m_thread->start(QThread::HighPriority);
}

NyroCameraSessionWorker::~NyroCameraSessionWorker() = default;

void NyroCameraSessionWorker::start()
{
    QMetaObject::invokeMethod(this, &NyroCameraSessionWorker::startNow, Qt::QueuedConnection);
}

void NyroCameraSessionWorker::stop()
{
    QMetaObject::invokeMethod(this, &NyroCameraSessionWorker::stopNow, Qt::QueuedConnection);
}

void NyroCameraSessionWorker::release()
{
    // Quitting inside the queued call lets earlier start and stop requests finish first. The
    // session is destroyed before the worker its frame handler points to.
    QMetaObject::invokeMethod(this, [this] {
        stopNow();
        m_session.reset(); // the device is free from here on
        m_thread->quit();
    }, Qt::QueuedConnection);
}

void NyroCameraSessionWorker::startNow()
{
    // Configuring is repeated only until it succeeds; later starts go straight to the running
    // check. A session whose configuration failed is kept and tried again.
    if (!m_configured) {
        if (!m_devices)
            return;
        if (!m_session) {
            m_session = m_devices->makeSession();
            if (!m_session)
                return;
            m_session->setFrameHandler([this](const QImage &frame) { emit frameArrived(frame); });
        }
        // A refused device leaves the box black; the next start tries again.
        m_configured = m_session->configure();
        if (!m_configured)
            return;
    }
    if (!m_session->isRunning())
        m_session->start();
}

void NyroCameraSessionWorker::stopNow()
{
    // There is no session yet if a stop comes before the first start.
    if (m_session && m_session->isRunning())
        m_session->stop();
}
