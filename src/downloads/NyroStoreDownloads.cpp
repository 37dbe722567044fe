#include "core/NyroStore.h"

#include "platform/NyroWorkspace.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
bool isPartialDownload(const QString &suffix)
{
    static const QStringList partial = {QStringLiteral("download"), QStringLiteral("crdownload"),
                                        QStringLiteral("part"), QStringLiteral("partial")};
    return partial.contains(suffix.toLower());
}
} // namespace

QString NyroStore::downloadsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

void NyroStore::refreshDownloads()
{
    // Counted as a scan even when the folder cannot be read, so a failing folder is not retried every tick.
    m_lastDownloadScan = now();

    const QString folder = downloadsFolder();
    const QFileInfo folderInfo(folder);
    if (folder.isEmpty() || !folderInfo.isDir() || !folderInfo.isReadable() || !folderInfo.isExecutable())
        return;

    QDir dir(folder);
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    QList<NyroDownload> found;
    found.reserve(entries.size());
    for (const QFileInfo &entry : entries) {
        if (entry.isSymLink() || !entry.isFile())
            continue;
        const QDateTime modified = entry.lastModified().toUTC();
        found.append(NyroDownload{entry.absoluteFilePath(), entry.fileName(), modified,
                                  isPartialDownload(entry.suffix())});
    }
    // Files without a date sort last; equal dates keep the listing's order.
    std::stable_sort(found.begin(), found.end(), [](const NyroDownload &a, const NyroDownload &b) {
        if (a.date.isValid() != b.date.isValid())
            return a.date.isValid();
        return a.date > b.date;
    });
    if (found.size() > downloadsListLength)
        found.resize(downloadsListLength);
    setDownloads(found);
}

void NyroStore::openDownloads()
{
    if (m_platform.workspace)
        m_platform.workspace->openUrl(QUrl::fromLocalFile(downloadsFolder()));
}

void NyroStore::openDownload(const NyroDownload &download)
{
    if (m_platform.workspace)
        m_platform.workspace->openUrl(QUrl::fromLocalFile(download.path));
}
