// The settings file, as a person or a broken disk might leave it: it loads, every typed read answers,
// and what Nyro writes back reads again.
#include "platform/linux/config/NyroJsonDefaults.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.json"));
    QFile::remove(path);
    QFile::remove(path + QStringLiteral(".unreadable"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    {
        NyroJsonDefaults defaults(path);
        for (const char *key : {"nyro.files", "nyro.tasks", "nyro.note", "nyro.hover", "nyro.compactWidth"}) {
            const QString k = QString::fromLatin1(key);
            (void)defaults.boolean(k);
            (void)defaults.integer(k);
            (void)defaults.string(k);
            (void)defaults.data(k);
            (void)defaults.boolForKey(k);
        }
        defaults.setBool(QStringLiteral("nyro.hover"), true);
        if (!defaults.sync())
            return 0;
    }
    if (NyroJsonDefaults(path).boolean(QStringLiteral("nyro.hover")) != true)
        __builtin_trap();
    return 0;
}
