/*
 * Finds the newest files of one folder on a low-priority thread and hands the result back to the
 * scanner's own thread. scan() queues a job on a worker object living in that thread; the job
 * compares the folder's stat data with the stamp saved earlier, calls list() only when they
 * differ, and posts the answer to the receiver. Scanner and jobs share the channel, which lives as
 * long as either needs it: its mutex guards the receiver, while the stamp belongs to the jobs
 * alone.
 */
#include "downloads/NyroDownloadsScanner.h"

#include "platform/NyroLocalFile.h"

#include <QDateTime>
#include <QMutex>
#include <QThread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

// The way back to the main thread. Cut when the scanner goes, so a listing that outlives it (a
// disk that stopped answering) has nobody to answer.
struct NyroScanChannel {
    // Guards `receiver` only. A job holds it from its null check through its post, so the scanner
    // cannot be destroyed in between.
    QMutex mutex;
    QObject *receiver = nullptr;
    // The folder as the last listing found it; read and written on the listing thread only.
    struct Stamp {
        QString folder;
        // Device and inode tell apart a folder that was replaced, or a disk mounted over the same
        // path.
        dev_t device = 0;
        ino_t inode = 0;
        timespec modified{};
        // Moves even when the modification time is set back by hand.
        timespec changed{};
        bool operator==(const Stamp &o) const
        {
            return folder == o.folder && device == o.device && inode == o.inode
                && modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec
                && changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
        }
    };
    // Empty makes the next job list in full.
    std::optional<Stamp> listed;
};

namespace {
constexpr unsigned long stuckListingWaitMs = 2000;
// A folder changed this soon before its listing may change again within the same timestamp.
constexpr qint64 timestampGraceMs = 2000;

std::optional<NyroScanChannel::Stamp> stampOf(const QString &folder)
{
    struct stat info {};
    if (::stat(NyroLocalFile::toBytes(folder).constData(), &info) != 0)
        return std::nullopt;
    return NyroScanChannel::Stamp{folder, info.st_dev, info.st_ino, info.st_mtim, info.st_ctim};
}

qint64 msecs(const timespec &t) { return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000; }

struct Candidate {
    qint64 modifiedMs;
    qsizetype order;
    QByteArray name;
    qint64 bytes = -1;
};

// Newest first; equal dates keep the listing's order.
bool before(const Candidate &a, const Candidate &b)
{
    // The order decides ties, so no two candidates compare equal and the sort is fully determined.
    return a.modifiedMs != b.modifiedMs ? a.modifiedMs > b.modifiedMs : a.order < b.order;
}
} // namespace

NyroDownloadsScanner::NyroDownloadsScanner(QObject *parent)
    : QObject(parent), m_thread(new QThread), m_worker(new QObject), m_channel(std::make_shared<NyroScanChannel>())
{
    m_channel->receiver = this;
    m_thread->setObjectName(QStringLiteral("nyro-downloads"));
    // The worker has no parent because Qt refuses to move an object that has one.
    m_worker->moveToThread(m_thread);
    m_thread->start(QThread::LowPriority);
}

NyroDownloadsScanner::~NyroDownloadsScanner()
{
    {
        // Waits for a job that is just posting its answer; later jobs find null and drop theirs.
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
    // The job holds a share of the channel and never `this`, which may be gone when it runs.
    QMetaObject::invokeMethod(
        m_worker,
        [channel = m_channel, folder, keep, done = std::move(done)] {
            // Taken before listing, so a file landing meanwhile makes the next stamp differ and is
            // not missed.
            const std::optional<NyroScanChannel::Stamp> stamp = stampOf(folder);
            Listing listing;
            if (stamp && channel->listed && *stamp == *channel->listed) {
                listing.listed = listing.unchanged = true;
            } else {
                const qint64 started = QDateTime::currentMSecsSinceEpoch();
                listing = list(folder, keep);
                const bool inProgress = std::any_of(listing.newest.cbegin(), listing.newest.cend(),
                                                    [](const NyroDownload &d) { return d.isPartial; });
                // A folder changed at 10.0 s and listed at 11.5 s gives 1500 ms, not settled;
                // listed at 12.5 s it gives 2500 and is.
                const bool settled = stamp && started - msecs(stamp->modified)
                                                  > timestampGraceMs;
                channel->listed = listing.listed && settled && !inProgress ? stamp : std::nullopt;
            }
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
    // Past this check `keep` is at least 1, so back() below is never read from an empty list.
    if (folder.isEmpty() || keep <= 0)
        return listing;
    const int folderFd = ::open(NyroLocalFile::toBytes(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return listing;
    DIR *dir = ::fdopendir(folderFd);
    // fdopendir() takes over the descriptor only when it succeeds.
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
        // Some file systems report no type; those entries are settled by the fstatat() below.
        if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN)
            continue;
        struct stat info {};
        // Also skips a file deleted since readdir() returned its name.
        if (::fstatat(folderFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
            continue;
        Candidate candidate{qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000, order++, {},
                            qint64(info.st_size)};
        // Once full, an entry no newer than the oldest kept is dropped before its name is copied.
        if (qsizetype(newest.size()) == keep && !before(candidate, newest.back()))
            continue;
        candidate.name = QByteArray(name);
        // With keep 3 and dates 90, 70, 50, a new 80 goes in before 70 and 50 falls off the end.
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
    // Only the last suffix counts, in any case: "a.zip.PART" is partial, while "a.part.zip" and a
    // bare "part" are not.
    return dot >= 0 && partial.contains(name.sliced(dot + 1).toLower());
}
