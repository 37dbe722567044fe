#pragma once

#include "platform/NyroEventStore.h"

#include <QHash>
#include <QMutex>
#include <memory>

class NyroICalendarFile;

// The user's calendars as a folder of calendar folders holding one .ics file per event, the layout
// khal and vdirsyncer share. Access follows the root folder: missing, not yet determined; there but
// unreadable, denied; readable, full access.
//
// Parsed files are kept between loads and read again only when they change on disk, so the minute's
// reload costs a directory listing and the expansion of one week. Loads may run on any thread.
class NyroVdirEventStore : public NyroEventStore {
public:
    // Larger files are skipped: a single event with its exceptions is a few kilobytes.
    static constexpr qint64 largestFile = 8 * 1024 * 1024;
    // The calendar the access request makes when there is none.
    static inline const QString firstCalendarFolder = QStringLiteral("personal");
    static inline const QString firstCalendarName = QStringLiteral("Personal");

    // NYRO_CALENDARS when set, else ~/.calendars.
    static QString standardRoot();

    explicit NyroVdirEventStore(QString root = standardRoot());
    ~NyroVdirEventStore() override;

    QString root() const { return m_root; }

    Access access() const override;
    std::optional<QString> requestAccess() override;
    QUrl accessSettingsUrl() const override;
    bool readsOffMainThread() const override { return true; }
    QList<Occurrence> events(const QDateTime &start, const QDateTime &end) const override;
    QList<Calendar> calendars() const override;
    std::optional<Calendar> defaultCalendarForNewEvents() const override;
    std::optional<QString> saveEvent(const QString &calendarIdentifier, const QString &title,
                                     const QDateTime &start, const QDateTime &end) override;

    // How many parsed files are kept now (only those seen at the last load).
    qsizetype cachedFiles() const
    {
        const QMutexLocker lock(&m_lock);
        return m_cache.size();
    }

private:
    struct CacheEntry {
        qint64 modified = 0;
        qint64 changed = 0;
        qint64 size = -1;
        quint64 seenIn = 0; // the load that last listed the file
        std::shared_ptr<const NyroICalendarFile> parsed;
    };

    std::shared_ptr<const NyroICalendarFile> parsedFile(const QString &path, const CacheEntry &stamp) const;

    QString m_root;
    mutable QMutex m_lock; // loads run on workers; one at a time uses the kept files
    mutable QHash<QString, CacheEntry> m_cache;
    mutable quint64 m_load = 0;
};
