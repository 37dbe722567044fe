#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>

// A figure taken after a wait that timed out measures something else; say so beside it.
inline void expectReached(bool reached, const char *what)
{
    if (!reached)
        std::fprintf(stderr, "note: %s did not happen in time; the next figure is not comparable\n", what);
}

// Whether anything keeps the main thread from its events: a 1 ms timer should fire every 1 ms.
// Beside the longest gap, the main thread's own CPU time within it: a gap the thread spent working is
// the program's, one it spent waiting for a core that other processes held is the machine's.
struct LoopWatch {
    QTimer timer;
    QElapsedTimer clock;
    qint64 last = 0;
    double lastCpu = 0;
    double worst = 0;
    double worstCpu = 0;
    static double threadCpuMs()
    {
        timespec now {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    }
    LoopWatch()
    {
        timer.setInterval(1);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const qint64 now = clock.nsecsElapsed();
            const double cpu = threadCpuMs();
            if ((now - last) / 1e6 > worst) {
                worst = (now - last) / 1e6;
                worstCpu = cpu - lastCpu;
            }
            last = now;
            lastCpu = cpu;
        });
        clock.start();
        lastCpu = threadCpuMs();
        timer.start();
    }
    // Leaves out of the figure the gap of what the benchmark itself has just done (starting a process).
    void resume()
    {
        last = clock.nsecsElapsed();
        lastCpu = threadCpuMs();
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
