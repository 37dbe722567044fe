#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <variant>

// One stored value. The kinds are kept apart: the text "false" is not a boolean, and bytes are not text.
using NyroDefaultsValue = std::variant<bool, qint64, double, QString, QByteArray>;

// The user's persisted settings, a flat map from key to typed value.
class NyroDefaults {
public:
    virtual ~NyroDefaults() = default;

    virtual std::optional<NyroDefaultsValue> object(const QString &key) const = 0;
    virtual void setObject(const QString &key, const NyroDefaultsValue &value) = 0;
    virtual void remove(const QString &key) = 0;
    // Whether the key holds a value of a shape no kind above stands for (a null), kept as it is.
    virtual bool hasUnknown(const QString &key) const { (void)key; return false; }
    // Writes what is still waiting to be written, before returning.
    virtual void flush() {}
    // Whether the last write failed (a full disk, a folder made read-only), so that changes are held in
    // memory only until a write works again. The handler hears every change of it, on the main thread.
    virtual bool saveFailing() const { return false; }
    virtual void setSaveStateHandler(std::function<void()> handler) { (void)handler; }

    // Typed reads. Each answers only for a value of its own kind, except boolForKey, which converts
    // numbers and the texts "yes"/"true"/numbers the way a defaults database conventionally does.
    std::optional<bool> boolean(const QString &key) const;
    std::optional<qint64> integer(const QString &key) const;
    std::optional<QString> string(const QString &key) const;
    std::optional<QByteArray> data(const QString &key) const;
    bool boolForKey(const QString &key) const;

    void setBool(const QString &key, bool value) { setObject(key, value); }
    void setInteger(const QString &key, qint64 value) { setObject(key, value); }
    void setDouble(const QString &key, double value) { setObject(key, value); }
    void setString(const QString &key, const QString &value) { setObject(key, value); }
    void setData(const QString &key, const QByteArray &value) { setObject(key, value); }
};
