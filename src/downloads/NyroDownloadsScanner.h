#pragma once

#include "core/NyroRecords.h"

#include <QObject>
#include <functional>
#include <memory>

class QThread;
struct NyroScanChannel;

// Lists the Downloads folder on a thread of its own, so a folder of tens of thousands of files, a
// slow network disk or one that stopped answering never holds up the panel. One listing at a time;
// each answer is handed back to the main thread.
class NyroDownloadsScanner : public QObject {
    Q_OBJECT
public:
    struct Listing {
        bool listed = false;          // false: the folder could not be read
        QList<NyroDownload> newest;   // regular files, newest first, at most `keep`
        // The folder is as it was at the last listing, which still stands (and `newest` is empty).
        bool unchanged = false;
    };
    using Handler = std::function<void(const Listing &)>;

    explicit NyroDownloadsScanner(QObject *parent = nullptr);
    ~NyroDownloadsScanner() override;

    // `done` runs on this object's thread once the listing is in. A folder found as it was at the last
    // listing costs one look at the folder itself and is not listed again, unless that listing may have
    // missed a change (the folder changed within the file system's timestamp granularity of it, or it
    // held a download in progress, whose file grows without changing the folder).
    void scan(const QString &folder, int keep, Handler done);

    // The listing itself, on the calling thread: the top level only, regular files (no folders, no
    // links), hidden ones left out, newest first with equal dates in listing order. Only the `keep`
    // newest are held at any time, however many the folder has.
    static Listing list(const QString &folder, int keep);
    static bool isPartialName(const QString &name);

private:
    QThread *m_thread = nullptr;
    QObject *m_worker = nullptr;
    std::shared_ptr<NyroScanChannel> m_channel;
};
