#pragma once

#include "platform/NyroDefaults.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QObject>
#include <QString>

// Settings in one JSON file of plain values a person can read and edit: {"nyro.hover": true,
// "nyro.compactWidth": 240, "nyro.tasks": [{"id": …, "title": …, "done": false}]}. Files of the earlier
// form, each value wrapped in its kind ({"bool": true}), are read too. Writes are atomic and coalesced to
// the end of the current event-loop turn; sync() writes at once. A file that cannot be read as a JSON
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

    bool sync();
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
    void load();
    void scheduleWrite();
    std::optional<QJsonObject> readFile() const;
    void setUnreadableFileAside();
    void take(const QString &key, const QJsonValue &value);
    void mergeChangesOnDisk();

    QString m_path;
    QString m_setAsidePath;
    QHash<QString, NyroDefaultsValue> m_values;
    QHash<QString, QJsonValue> m_unknown;
    QSet<QString> m_changedKeys;
    DiskStamp m_diskStamp;
    bool m_dirty = false;
    bool m_writeScheduled = false;
};
