#pragma once

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/mount.h>
#include <unistd.h>

// A 64 KiB tmpfs over a folder of its own, unmounted with the object: a disk that fills up. Mounting
// needs root; elsewhere `mounted` stays false and the test skips.
struct SmallDisk {
    QTemporaryDir dir;
    bool mounted = false;

    SmallDisk()
    {
        mounted = ::geteuid() == 0
                  && ::mount("tmpfs", QFile::encodeName(dir.path()).constData(), "tmpfs", 0, "size=64k") == 0;
    }
    ~SmallDisk()
    {
        if (mounted)
            ::umount2(QFile::encodeName(dir.path()).constData(), MNT_DETACH);
    }
    QString filePath(const QString &name) const { return dir.filePath(name); }

    // Takes every byte that is left.
    void fill()
    {
        QFile filler(dir.filePath(QStringLiteral("filler")));
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
        while (filler.write("x", 1) == 1) {
        }
    }
    void makeRoom() { QVERIFY(QFile::remove(dir.filePath(QStringLiteral("filler")))); }
};

#define SKIP_UNLESS_MOUNTED(disk)                                                                            \
    if (!(disk).mounted)                                                                                     \
        QSKIP("mounting a small tmpfs needs root (run the suite as root to try a full disk)")
