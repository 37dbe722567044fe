/*
 * Plays the camera for a test from public fields: permission, presence, start delay and failing
 * configurations. Sessions made here write into one shared log, whose mutex lets a session work on
 * another thread while the test reads. Permission requests are only queued until the test calls
 * answer().
 */
#pragma once

#include "platform/NyroCameraDevices.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QThread>
#include <atomic>

// No camera exists here. A stand-in device whose session writes what it was asked, in order, into a
// log the test reads; starting can be made slow, as a real camera waking up is.
class FakeCameraDevices : public NyroCameraDevices {
public:
    struct Log {
        mutable QMutex mutex;
        QStringList entries;
        void add(const QString &entry)
        {
            QMutexLocker lock(&mutex);
            entries << entry;
        }
        QStringList all() const
        {
            QMutexLocker lock(&mutex);
            return entries;
        }
    };

    // Logs through a plain pointer even in its destructor, so the devices object must outlive each
    // session.
    class Session : public NyroCameraSession {
    public:
        Session(FakeCameraDevices *devices) : m_devices(devices) { m_devices->log.add(QStringLiteral("make")); }
        ~Session() override { m_devices->log.add(QStringLiteral("release")); }
        bool configure() override
        {
            m_devices->log.add(QStringLiteral("configure"));
            // fetch_sub returns the count before subtracting: set to 2, the first two calls see 2
            // and 1 and fail, the third sees 0 and succeeds.
            return m_devices->configureFailures.fetch_sub(1) <= 0;
        }
        bool isRunning() const override { return m_running; }
        void start() override
        {
            // Blocks the calling thread; until it ends, isRunning() stays false and "start" is not
            // logged.
            QThread::msleep(m_devices->startMilliseconds);
            m_running = true;
            m_devices->log.add(QStringLiteral("start"));
            // One null image arrives inside start() itself, and only if the handler was set
            // beforehand.
            if (m_handler)
                m_handler(QImage());
        }
        void stop() override
        {
            m_running = false;
            m_devices->log.add(QStringLiteral("stop"));
        }
        void setFrameHandler(std::function<void(const QImage &)> handler) override
        {
            m_handler = std::move(handler);
        }

    private:
        FakeCameraDevices *m_devices;
        bool m_running = false;
        std::function<void(const QImage &)> m_handler;
    };

    Access access() const override { return accessState; }
    void requestAccess(std::function<void(bool granted)> answer) override { pendingAnswers.append(std::move(answer)); }
    bool hasDefaultDevice() const override { return present; }
    std::unique_ptr<NyroCameraSession> makeSession() override { return std::make_unique<Session>(this); }

    // The user answers the permission prompt.
    void answer(bool granted)
    {
        // Emptied before the calls, so a callback that asks again waits for the next answer().
        const auto answers = std::exchange(pendingAnswers, {});
        for (const auto &a : answers)
            a(granted);
        accessState = granted ? Access::authorized : Access::denied;
    }

    Access accessState = Access::authorized;
    bool present = true;
    unsigned long startMilliseconds = 0;
    std::atomic<int> configureFailures = 0;
    QList<std::function<void(bool)>> pendingAnswers;
    Log log;
};
