#include "platform/NyroLocalFile.h"

#include <QDir>

namespace NyroLocalFile {

std::optional<QString> path(const QUrl &url)
{
    if (!url.isLocalFile())
        return std::nullopt;
    const QString host = url.host();
    QString path;
    if (host.isEmpty())
        path = url.toLocalFile();
    else if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        path = url.path(QUrl::FullyDecoded);
    // "file:name" has a relative path, which would resolve against wherever Nyro happens to run.
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return std::nullopt;
    return path;
}

} // namespace NyroLocalFile
