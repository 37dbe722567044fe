#pragma once

#include "platform/NyroScriptRunner.h"

#include <QHash>
#include <QMutex>
#include <QSemaphore>
#include <QStringList>
#include <atomic>

// Answers scripts from tables set by the test; a script without an entry answers nothing. Records
// every script run. With holdData set, data scripts wait until release() lets one through, so a
// test can decide when a slow answer lands. Safe to call from several threads.
class FakeScriptRunner : public NyroScriptRunner {
public:
    void setText(const QString &script, const std::optional<QString> &answer)
    {
        QMutexLocker lock(&m_mutex);
        m_texts.insert(script, answer);
    }
    void setData(const QString &script, const std::optional<QByteArray> &answer)
    {
        QMutexLocker lock(&m_mutex);
        m_data.insert(script, answer);
    }
    QStringList ran() const
    {
        QMutexLocker lock(&m_mutex);
        return m_ran;
    }
    void holdData(bool hold) { m_hold = hold; }
    void release() { m_gate.release(); }

    std::optional<QString> resultText(const QString &source) override
    {
        QMutexLocker lock(&m_mutex);
        m_ran.append(source);
        return m_texts.value(source);
    }

    std::optional<QByteArray> resultData(const QString &source) override
    {
        {
            QMutexLocker lock(&m_mutex);
            m_ran.append(source);
        }
        if (m_hold)
            m_gate.acquire();
        QMutexLocker lock(&m_mutex);
        return m_data.value(source);
    }

private:
    mutable QMutex m_mutex;
    QHash<QString, std::optional<QString>> m_texts;
    QHash<QString, std::optional<QByteArray>> m_data;
    QStringList m_ran;
    std::atomic<bool> m_hold = false;
    QSemaphore m_gate;
};
