// The line a second launch sends to the running instance: whatever arrives parses to one command, a
// shelf command names absolute paths only, and any list of paths a launch sends arrives whole.
#include "app/NyroInstanceCommand.h"

#include <QFileInfo>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const NyroInstanceCommand command = NyroInstanceCommand::parse(bytes);
    if (command.kind != NyroInstanceCommand::Kind::shelf && !command.paths.isEmpty())
        __builtin_trap();
    for (const QString &path : command.paths) {
        if (!QFileInfo(path).isAbsolute())
            __builtin_trap();
    }

    // The same bytes as file names, split at NUL as a file system would: one line that reads back
    // as exactly these names.
    QStringList paths;
    for (const QByteArray &name : bytes.split('\0'))
        paths << QLatin1Char('/') + QString::fromUtf8(name);
    const QByteArray line = NyroInstanceCommand::shelf(paths);
    if (line.contains('\n'))
        __builtin_trap();
    const NyroInstanceCommand sent = NyroInstanceCommand::parse(line + '\n');
    if (sent.kind != NyroInstanceCommand::Kind::shelf || sent.paths != paths)
        __builtin_trap();
    return 0;
}
