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
// Each file is remembered between loads by its size, times and the span of time its events cover; its
// parsed events are kept only while recent loads have needed them. A file is read again when it changes
// on disk, or when a window it covers is asked for and its events were let go, so the minute's reload
// costs a directory listing and the expansion of one week, and a folder of a hundred thousand events
// holds little more than their names. Loads may run on any thread.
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

    // Parsed events are let go once this many loads have not needed them.
    static constexpr quint64 keptLoads = 8;

    // How many files are known now (those seen at the last load), and how many of them are kept parsed.
    qsizetype cachedFiles() const;
    qsizetype parsedFiles() const;

private:
    struct CacheEntry {
        qint64 modified = 0;
        qint64 changed = 0;
        qint64 size = -1;
        quint64 seenIn = 0; // the load that last listed the file
        quint64 usedIn = 0; // the load that last needed its events
        bool spanKnown = false;
        qint64 firstMs = 0; // where its events begin and end, all instances counted
        qint64 lastMs = 0;
        std::shared_ptr<const NyroICalendarFile> parsed;
    };

    std::shared_ptr<const NyroICalendarFile> parsedFile(const QString &path, CacheEntry &entry) const;

    QString m_root;
    mutable QMutex m_lock; // loads run on workers; one at a time uses the kept files
    mutable QHash<QString, QHash<QByteArray, CacheEntry>> m_cache; // calendar folder -> file name -> entry
    mutable quint64 m_load = 0;
};
