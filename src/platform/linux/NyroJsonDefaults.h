#pragma once

#include "platform/NyroDefaults.h"

#include <QHash>
#include <QJsonValue>
#include <QObject>
#include <QString>

// Settings in one JSON file, each value tagged with its kind: {"nyro.hover": {"bool": true}, ...}.
// Writes are atomic and coalesced to the end of the current event-loop turn; sync() writes at once.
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
    void load();
    void scheduleWrite();

    QString m_path;
    QString m_setAsidePath;
    QHash<QString, NyroDefaultsValue> m_values;
    QHash<QString, QJsonValue> m_unknown;
    bool m_dirty = false;
    bool m_writeScheduled = false;
};
