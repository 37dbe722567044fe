/*
 * Looks for a plugin file beside the running program, then in the installed library folder.
 */
#include "platform/linux/NyroModuleFile.h"

#include <QDir>
#include <QFileInfo>

namespace NyroModuleFile {

QString find(const QString &name)
{
    // Follows the link to the real binary and drops its name: /usr/bin/nyro gives /usr/bin.
    const QDir programDir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
    for (const QString &candidate : {programDir.filePath(QStringLiteral("plugins/") + name),
                                     programDir.filePath(QStringLiteral("../" NYRO_INSTALL_LIBDIR "/nyro/plugins/") + name)}) {
        if (QFileInfo::exists(candidate))
            return QDir::cleanPath(candidate);
    }
    return {};
}

} // namespace NyroModuleFile
