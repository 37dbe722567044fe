#include "downloads/NyroDownloadsScanner.h"

#include "platform/NyroLocalFile.h"

#include <QMutex>
#include <QThread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The way back to the main thread. Cut when the scanner goes, so a listing that outlives it (a
// disk that stopped answering) has nobody to answer.
struct NyroScanChannel {
    QMutex mutex;
    QObject *receiver = nullptr;
};

namespace {
constexpr unsigned long stuckListingWaitMs = 2000;

struct Candidate {
    qint64 modifiedMs;
    qsizetype order;
    QByteArray name;
    qint64 bytes = -1;
};

// Newest first; equal dates keep the listing's order.
bool before(const Candidate &a, const Candidate &b)
{
    return a.modifiedMs != b.modifiedMs ? a.modifiedMs > b.modifiedMs : a.order < b.order;
}
} // namespace

NyroDownloadsScanner::NyroDownloadsScanner(QObject *parent)
    : QObject(parent), m_thread(new QThread), m_worker(new QObject), m_channel(std::make_shared<NyroScanChannel>())
{
    m_channel->receiver = this;
    m_thread->setObjectName(QStringLiteral("nyro-downloads"));
    m_worker->moveToThread(m_thread);
    m_thread->start(QThread::LowPriority);
}

NyroDownloadsScanner::~NyroDownloadsScanner()
{
    {
        QMutexLocker lock(&m_channel->mutex);
        m_channel->receiver = nullptr;
    }
    m_thread->quit();
    if (m_thread->wait(stuckListingWaitMs)) {
        delete m_worker;
        delete m_thread;
    }
    // Otherwise a listing is stuck in the file system; the thread is left to end with the process.
}

void NyroDownloadsScanner::scan(const QString &folder, int keep, Handler done)
{
    QMetaObject::invokeMethod(
        m_worker,
        [channel = m_channel, folder, keep, done = std::move(done)] {
            Listing listing = list(folder, keep);
            QMutexLocker lock(&channel->mutex);
            if (!channel->receiver)
                return;
            QMetaObject::invokeMethod(
                channel->receiver, [done, listing = std::move(listing)] { done(listing); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

NyroDownloadsScanner::Listing NyroDownloadsScanner::list(const QString &folder, int keep)
{
    Listing listing;
    if (folder.isEmpty() || keep <= 0)
        return listing;
    const int folderFd = ::open(NyroLocalFile::toBytes(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return listing;
    DIR *dir = ::fdopendir(folderFd);
    if (!dir) {
        ::close(folderFd);
        return listing;
    }
    listing.listed = true;

    std::vector<Candidate> newest;
    newest.reserve(size_t(keep) + 1);
    qsizetype order = 0;
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (name[0] == '.') // hidden files, "." and ".."
            continue;
        if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN)
            continue;
        struct stat info {};
        if (::fstatat(folderFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
            continue;
        Candidate candidate{qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000, order++, {},
                            qint64(info.st_size)};
        if (qsizetype(newest.size()) == keep && !before(candidate, newest.back()))
            continue;
        candidate.name = QByteArray(name);
        newest.insert(std::upper_bound(newest.begin(), newest.end(), candidate, before), std::move(candidate));
        if (qsizetype(newest.size()) > keep)
            newest.pop_back();
    }
    ::closedir(dir); // closes folderFd too

    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    listing.newest.reserve(qsizetype(newest.size()));
    for (const Candidate &c : newest) {
        // Names that are not valid UTF-8 keep their bytes, so that opening the row opens this file.
        const QString name = NyroLocalFile::fromBytes(c.name);
        listing.newest.append(NyroDownload{prefix + name, name, QDateTime::fromMSecsSinceEpoch(c.modifiedMs, Qt::UTC),
                                           isPartialName(name), c.bytes});
    }
    return listing;
}

bool NyroDownloadsScanner::isPartialName(const QString &name)
{
    static const QStringList partial = {QStringLiteral("download"), QStringLiteral("crdownload"),
                                        QStringLiteral("part"), QStringLiteral("partial")};
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot >= 0 && partial.contains(name.sliced(dot + 1).toLower());
}
