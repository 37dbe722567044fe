#pragma once

#include "platform/NyroClock.h"

#include <QDateTime>

// A clock that moves only when the test says so.
class FakeClock : public NyroClock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC)) : m_now(start) {}

    QDateTime now() const override { return m_now; }
    void set(const QDateTime &time) { m_now = time; }
    void advance(double seconds) { m_now = m_now.addMSecs(qRound64(seconds * 1000)); }

private:
    QDateTime m_now;
};
