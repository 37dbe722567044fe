#include "platform/linux/mpris/NyroMprisArtwork.h"

#include "platform/NyroCappedDownload.h"
#include "platform/NyroLocalFile.h"
#include "platform/NyroWorkPool.h"

#include <QCoreApplication>
#include <QFile>
#include <QThreadPool>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct FileRead {
    std::optional<QByteArray> bytes;
    bool refused = false;  // not a regular file, or larger than the cap: no use trying again
};

// Non-blocking open so that a named pipe or a device never hangs the worker; only regular files are read.
FileRead readCapped(const QString &path, qint64 maxBytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return {};
    FileRead result;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > maxBytes) {
        result.refused = true;
    } else {
        QByteArray bytes(qsizetype(info.st_size), Qt::Uninitialized);
        qsizetype filled = 0;
        while (filled < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            filled += n;
        }
        // A file that shrank while being read gives what it had.
        bytes.truncate(filled);
        result.bytes = bytes;
    }
    ::close(fd);
    return result;
}

} // namespace

NyroMprisArtwork::NyroMprisArtwork(QObject *parent) : QObject(parent) {}

NyroMprisArtwork::~NyroMprisArtwork() = default;

std::optional<QByteArray> NyroMprisArtwork::bytes(const QUrl &url)
{
    if (url != m_url) {
        start(url);
    } else if (m_state == State::Failed && m_failedAt.hasExpired(retryDelayMs)) {
        start(url);
    }
    if (m_state == State::Loaded)
        return m_bytes;
    return std::nullopt;
}

void NyroMprisArtwork::start(const QUrl &url)
{
    NyroCappedDownload::abort(m_reply);
    m_url = url;
    m_bytes.clear();
    m_state = State::Loading;
    const quint64 serial = ++m_serial;
    ++m_loadsStarted;

    if (url.isLocalFile()) {
        const std::optional<QString> path = NyroLocalFile::path(url);
        if (!path) {
            // Another machine's file: no use trying again.
            finish(serial, std::nullopt, true);
            return;
        }
        // The answer is posted to the application object and dropped if this cache is gone by then.
        QPointer<NyroMprisArtwork> self(this);
        NyroWorkPool::instance()->start([self, serial, path = *path] {
            FileRead read = readCapped(path, maxBytes);
            QMetaObject::invokeMethod(QCoreApplication::instance(), [self, serial, read] {
                if (self)
                    self->finish(serial, read.bytes, read.refused);
            }, Qt::QueuedConnection);
        });
        return;
    }
    m_reply = NyroCappedDownload::start(url, maxBytes, downloadTimeoutMs, this,
                                        [this, serial](NyroCappedDownload::Result result) {
                                            finish(serial, std::move(result.body), result.tooLarge);
                                        });
}

void NyroMprisArtwork::finish(quint64 serial, std::optional<QByteArray> bytes, bool refused)
{
    if (serial != m_serial)
        return;
    if (bytes && !bytes->isEmpty()) {
        m_bytes = *bytes;
        m_state = State::Loaded;
        emit arrived();
        return;
    }
    m_state = refused ? State::Refused : State::Failed;
    m_failedAt.start();
}
