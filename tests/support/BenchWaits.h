#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <cstdio>

// A figure taken after a wait that timed out measures something else; say so beside it.
inline void expectReached(bool reached, const char *what)
{
    if (!reached)
        std::fprintf(stderr, "note: %s did not happen in time; the next figure is not comparable\n", what);
}

// Whether anything keeps the main thread from its events: a 1 ms timer should fire every 1 ms.
struct LoopWatch {
    QTimer timer;
    QElapsedTimer clock;
    qint64 last = 0;
    double worst = 0;
    LoopWatch()
    {
        timer.setInterval(1);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const qint64 now = clock.nsecsElapsed();
            worst = std::max(worst, (now - last) / 1e6);
            last = now;
        });
        clock.start();
        timer.start();
    }
};

// Waits in the event loop without sleeping between checks (QTest::qWait and qWaitFor sleep 10 ms at a
// time), so that a LoopWatch running meanwhile sees only the program's own stalls.
inline bool waitAwake(const std::function<bool()> &done, int ms = 30000)
{
    QElapsedTimer clock;
    clock.start();
    QTimer wake;
    wake.start(1);
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}
