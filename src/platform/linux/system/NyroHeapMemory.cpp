#include "platform/NyroMemory.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace NyroMemory {

namespace {
// Long enough for deleteLater and the closing fade to have run, short enough to come before the next
// time anyone looks.
constexpr int settleMs = 250;
} // namespace

void releaseFreed()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void releaseFreedSoon()
{
    static QPointer<QTimer> timer;
    if (!timer) {
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return;
        timer = new QTimer(app);
        timer->setSingleShot(true);
        timer->setInterval(settleMs);
        QObject::connect(timer, &QTimer::timeout, [] { releaseFreed(); });
    }
    timer->start();
}

} // namespace NyroMemory
