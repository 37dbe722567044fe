#pragma once

#include "platform/NyroDefaults.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QMutex>
#include <QThread>
#include <QTimer>
#include <functional>
#include <atomic>
#include <QObject>
#include <QString>

// Settings in one JSON file of plain values a person can read and edit: {"nyro.hover": true,
// "nyro.compactWidth": 240, "nyro.tasks": [{"id": …, "title": …, "done": false}]}. Files of the earlier
// form, each value wrapped in its kind ({"bool": true}), are read too. Writes are atomic. A change is
// written at the end of the current event-loop turn, encoded and written on a thread of its own so a large
// note never holds up typing; changes made while a write runs are written together right after it.
// sync() writes at once, on the calling thread. A write that fails (a full disk) leaves the file as it was;
// it is tried again every few seconds while it fails, and saveFailing() says so meanwhile. A file that cannot be read as a JSON
// object is renamed aside (never overwritten) and Nyro starts from the defaults. Entries of an unknown
// shape are kept and written back untouched, and so are changes made by hand while Nyro runs, except
// to the keys Nyro itself changed since.
class NyroJsonDefaults : public QObject, public NyroDefaults {
    Q_OBJECT
public:
    explicit NyroJsonDefaults(QString path, QObject *parent = nullptr);
    ~NyroJsonDefaults() override;

    // $XDG_CONFIG_HOME/nyro/defaults.json
    static QString standardPath();

    std::optional<NyroDefaultsValue> object(const QString &key) const override;
    void setObject(const QString &key, const NyroDefaultsValue &value) override;
    void remove(const QString &key) override;
    bool hasUnknown(const QString &key) const override { return m_unknown.contains(key); }

    bool sync();
    void flush() override;
    bool saveFailing() const override { return m_saveFailing; }
    void setSaveStateHandler(std::function<void()> handler) override { m_saveStateHandler = std::move(handler); }
    static constexpr int retryMs = 5000;
    void setRetryMs(int ms) { m_retryMs = ms; }
    bool hasUnsavedChanges() const { return m_dirty; }
    QString path() const { return m_path; }
    // Where an unreadable file was moved at load, if it was.
    QString setAsidePath() const { return m_setAsidePath; }

    struct DiskStamp {
        bool exists = false;
        qint64 size = 0;
        qint64 modified = 0; // ms since the epoch
        bool operator==(const DiskStamp &) const = default;
    };

private:
    using Values = QHash<QString, NyroDefaultsValue>;
    using Unknown = QHash<QString, QJsonValue>;

    void load();
    void scheduleWrite();
    void startBackgroundWrite();
    void backgroundWriteFinished(const std::optional<DiskStamp> &stamp, quint64 generation);
    void written(const DiskStamp &stamp, quint64 generation);
    // Writes this state unless a newer one is on disk already; any thread. Nothing on failure.
    std::optional<DiskStamp> write(const Values &values, const Unknown &unknown, quint64 generation);
    std::optional<QJsonObject> readFile() const;
    void setUnreadableFileAside();
    void take(const QString &key, const QJsonValue &value);
    void mergeChangesOnDisk();
    void setSaveFailing(bool failing);

    QString m_path;
    QString m_setAsidePath;
    QHash<QString, NyroDefaultsValue> m_values;
    QHash<QString, QJsonValue> m_unknown;
    // Keys Nyro changed and has not yet written, with the generation of their change.
    QHash<QString, quint64> m_changedKeys;
    DiskStamp m_diskStamp;
    bool m_dirty = false;
    bool m_writeScheduled = false;
    bool m_writeRunning = false;
    quint64 m_generation = 0;
    quint64 m_runningGeneration = 0;
    std::atomic<quint64> m_writtenGeneration = 0;
    QMutex m_fileMutex; // one writer of the file at a time, newest state last
    bool m_saveFailing = false;
    std::function<void()> m_saveStateHandler;
    int m_retryMs = retryMs;
    QTimer *m_retry = nullptr;
    QThread *m_writerThread = nullptr;
    QObject *m_writerHost = nullptr;
};
