#include "platform/NyroWorkPool.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <atomic>
#include <mutex>
#include <utility>

namespace {
std::mutex poolMutex;
QThreadPool *pool = nullptr;
std::atomic_bool quitting{false};

void endPool()
{
    quitting = true;
    QThreadPool *ending = nullptr;
    {
        std::lock_guard lock(poolMutex);
        ending = std::exchange(pool, nullptr);
    }
    // Before the application object is gone: work that hands its answer back still finds it.
    if (ending) {
        ending->clear();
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
        if (QCoreApplication *application = QCoreApplication::instance()) {
            qAddPostRoutine(endPool);
            // Before the program's objects go: what runs then stops early.
            QObject::connect(application, &QCoreApplication::aboutToQuit, [] { quitting = true; });
        }
    }
    return pool;
}

bool NyroWorkPool::stopping() { return quitting; }
