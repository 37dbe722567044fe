#include "platform/NyroMemory.h"
#include "ProcessMaps.h"

#include <QTest>

#include <cstdlib>
#include <cstring>
#include <vector>

class TestHeapMemory : public QObject {
    Q_OBJECT
private slots:
    void freedPagesGoBackToTheSystem();
};

void TestHeapMemory::freedPagesGoBackToTheSystem()
{
    // 32 MB in small blocks, as views leave them, freed beneath one that stays: the allocator cannot
    // shrink the heap past the live block and keeps the pages below it.
    std::vector<void *> blocks;
    for (int i = 0; i < 32 * 1024; ++i) {
        void *block = std::malloc(1000);
        std::memset(block, 0x5a, 1000);
        blocks.push_back(block);
    }
    void *stays = std::malloc(1000);
    std::memset(stays, 0x5a, 1000);
    for (void *block : blocks)
        std::free(block);
    const qint64 held = residentKiB();

    NyroMemory::releaseFreed();
    const qint64 after = residentKiB();
    std::free(stays);
    QVERIFY2(held - after > 24 * 1024, qPrintable(QStringLiteral("%1 KiB before, %2 KiB after").arg(held).arg(after)));
}

QTEST_GUILESS_MAIN(TestHeapMemory)
#include "tst_heapmemory.moc"
