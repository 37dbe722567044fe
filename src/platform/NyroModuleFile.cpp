#include "platform/NyroModuleFile.h"

#include <QDir>
#include <QFileInfo>

namespace NyroModuleFile {

QString find(const QString &name)
{
    const QDir programDir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
    // The tests and benchmarks sit one folder down in the build tree.
    for (const QString &candidate : {programDir.filePath(QStringLiteral("plugins/") + name),
                                     programDir.filePath(QStringLiteral("../" NYRO_INSTALL_LIBDIR "/nyro/plugins/") + name),
                                     programDir.filePath(QStringLiteral("../plugins/") + name)}) {
        if (QFileInfo::exists(candidate))
            return QDir::cleanPath(candidate);
    }
    return {};
}

} // namespace NyroModuleFile
