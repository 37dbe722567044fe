#include "platform/NyroWorkPool.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <mutex>
#include <utility>

namespace {
std::mutex poolMutex;
QThreadPool *pool = nullptr;

void endPool()
{
    QThreadPool *ending = nullptr;
    {
        std::lock_guard lock(poolMutex);
        ending = std::exchange(pool, nullptr);
    }
    // Before the application object is gone: work that hands its answer back still finds it.
    if (ending) {
        ending->waitForDone();
        delete ending;
    }
}
} // namespace

QThreadPool *NyroWorkPool::instance()
{
    std::lock_guard lock(poolMutex);
    if (!pool) {
        pool = new QThreadPool;
        pool->setObjectName(QStringLiteral("NyroWorkPool"));
        if (QCoreApplication::instance())
            qAddPostRoutine(endPool);
    }
    return pool;
}
