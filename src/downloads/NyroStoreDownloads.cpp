#include "core/NyroStore.h"

#include "downloads/NyroDownloadsScanner.h"
#include "platform/NyroLocalFile.h"
#include "platform/NyroWorkspace.h"

#include <QStandardPaths>

QString NyroStore::downloadsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

void NyroStore::refreshDownloads()
{
    // Counted as a scan even when the folder cannot be read, so a failing folder is not retried every tick.
    m_lastDownloadScan = now();
    if (m_downloadsScanRunning) {
        m_downloadsScanAgain = true;
        return;
    }
    startDownloadsScan();
}

void NyroStore::startDownloadsScan()
{
    if (!m_downloadsScanner)
        m_downloadsScanner = new NyroDownloadsScanner(this);
    m_downloadsScanRunning = true;
    m_downloadsScanAgain = false;
    // The scanner is the store's child: once the store is gone, no answer reaches it.
    static_cast<NyroDownloadsScanner *>(m_downloadsScanner)
        ->scan(downloadsFolder(), downloadsListLength, [this](const NyroDownloadsScanner::Listing &listing) {
            if (listing.unchanged)
                finishUnchangedDownloadsScan();
            else
                finishDownloadsScan(listing.newest, listing.listed);
        });
}

void NyroStore::finishDownloadsScan(const QList<NyroDownload> &found, bool listed)
{
    m_downloadsScanRunning = false;
    // A folder that is gone leaves nothing to list, and nothing in progress; one that is there but
    // cannot be read keeps the last list.
    const bool missing = !listed && !NyroLocalFile::isDir(downloadsFolder());
    const bool missingChanged = missing != m_downloadsFolderMissing;
    m_downloadsFolderMissing = missing;
    if (listed || missing)
        setDownloads(listed ? found : QList<NyroDownload>());
    else if (missingChanged)
        emit downloadsChanged();
    // A refresh asked for while this listing ran may have seen a file land after it began.
    if (m_downloadsScanAgain)
        startDownloadsScan();
    emit downloadsScanFinished();
}

// The folder is as the list on show was read from: nothing to tell anyone.
void NyroStore::finishUnchangedDownloadsScan()
{
    m_downloadsScanRunning = false;
    if (m_downloadsScanAgain)
        startDownloadsScan();
    emit downloadsScanFinished();
}

void NyroStore::openDownloads()
{
    if (m_platform.workspace)
        m_platform.workspace->openUrl(NyroLocalFile::url(downloadsFolder()));
}

void NyroStore::openDownload(const NyroDownload &download)
{
    if (m_platform.workspace)
        m_platform.workspace->openUrl(NyroLocalFile::url(download.path));
}
