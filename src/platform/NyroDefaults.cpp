/*
 * Typed reads built on the one virtual lookup, object(): each fetches the stored variant once,
 * then unpacks the kind asked for or converts it. Nothing is cached here, so every read reflects
 * what object() returns at that moment.
 */
#include "platform/NyroDefaults.h"

namespace {
template <typename T>
std::optional<T> as(const std::optional<NyroDefaultsValue> &value)
{
    if (value && std::holds_alternative<T>(*value))
        return std::get<T>(*value);
    return std::nullopt;
}
} // namespace

std::optional<bool> NyroDefaults::boolean(const QString &key) const { return as<bool>(object(key)); }
std::optional<qint64> NyroDefaults::integer(const QString &key) const { return as<qint64>(object(key)); }
std::optional<QByteArray> NyroDefaults::data(const QString &key) const { return as<QByteArray>(object(key)); }

std::optional<QString> NyroDefaults::string(const QString &key) const
{
    const auto value = object(key);
    if (!value)
        return std::nullopt;
    // Numbers read as their text, as a defaults database answers a string request.
    if (const auto *i = std::get_if<qint64>(&*value))
        return QString::number(*i);
    // The default format keeps six significant digits, so 1234567.0 reads as 1.23457e+06.
    if (const auto *d = std::get_if<double>(&*value))
        return QString::number(*d);
    // Only text can still match here; a stored boolean or bytes gives nothing.
    return as<QString>(value);
}

bool NyroDefaults::boolForKey(const QString &key) const
{
    const auto value = object(key);
    if (!value)
        return false;
    if (const auto *b = std::get_if<bool>(&*value))
        return *b;
    if (const auto *i = std::get_if<qint64>(&*value))
        return *i != 0;
    if (const auto *d = std::get_if<double>(&*value))
        return *d != 0;
    if (const auto *s = std::get_if<QString>(&*value)) {
        const QString t = s->trimmed().toLower();
        if (t == u"yes" || t == u"true")
            return true;
        bool ok = false;
        // Text that is no number leaves ok false, so "on" reads as false while " 2.5 " reads as
        // true.
        const double number = t.toDouble(&ok);
        return ok && number != 0;
    }
    // Only bytes get this far, and they read like a missing key.
    return false;
}
