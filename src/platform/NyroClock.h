#pragma once

#include <QDateTime>

// Wall-clock time. Tests substitute a clock they advance by hand.
class NyroClock {
public:
    virtual ~NyroClock() = default;
    virtual QDateTime now() const = 0;
};
