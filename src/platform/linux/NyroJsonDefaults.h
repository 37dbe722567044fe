#pragma once

#include "platform/NyroDefaults.h"

#include <QHash>
#include <QJsonValue>
#include <QObject>
#include <QThread>
#include <QMutex>
#include <QString>
#include <atomic>

// Settings in one JSON file, each value tagged with its kind: {"nyro.hover": {"bool": true}, ...}.
// Writes are atomic. A change is written at the end of the current event-loop turn, encoded and
// written on a thread of its own so a large note never holds up typing; changes made while a write
// runs are written together right after it. sync() writes at once, on the calling thread.
// A file that cannot be read as such an object is renamed aside (never overwritten) and Nyro starts
// from the defaults. Entries of an unknown shape are kept and written back untouched.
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

    bool sync();
    bool hasUnsavedChanges() const { return m_dirty; }
    QString path() const { return m_path; }
    // Where an unreadable file was moved at load, if it was.
    QString setAsidePath() const { return m_setAsidePath; }

private:
    using Values = QHash<QString, NyroDefaultsValue>;
    using Unknown = QHash<QString, QJsonValue>;

    void load();
    void scheduleWrite();
    void startBackgroundWrite();
    void backgroundWriteFinished();
    // Writes this state unless a newer one is on disk already; any thread.
    bool write(const Values &values, const Unknown &unknown, quint64 generation);

    QString m_path;
    QString m_setAsidePath;
    QHash<QString, NyroDefaultsValue> m_values;
    QHash<QString, QJsonValue> m_unknown;
    bool m_dirty = false;
    bool m_writeScheduled = false;
    bool m_writeRunning = false;
    quint64 m_generation = 0;
    quint64 m_runningGeneration = 0;
    std::atomic<quint64> m_writtenGeneration = 0;
    QMutex m_fileMutex; // one writer of the file at a time, newest state last
    QThread *m_writerThread = nullptr;
    QObject *m_writerHost = nullptr;
};
