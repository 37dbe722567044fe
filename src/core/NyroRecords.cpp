#include "core/NyroRecords.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
struct TabInfo {
    NyroTab tab;
    const char *raw;
    const char *symbol;
};

constexpr TabInfo tabInfo[] = {
    {NyroTab::media, "Music", "music.note"},
    {NyroTab::shelf, "Shelf", "tray.full"},
    {NyroTab::clipboard, "Clipboard", "doc.on.clipboard"},
    {NyroTab::notes, "Notes", "note.text"},
    {NyroTab::tasks, "To-dos", "checkmark.circle"},
    {NyroTab::focus, "Focus", "timer"},
    {NyroTab::calendar, "Calendar", "calendar"},
    {NyroTab::downloads, "Downloads", "arrow.down.circle"},
    {NyroTab::mirror, "Mirror", "camera"},
    {NyroTab::settings, "Settings", "gearshape"},
};

const TabInfo &info(NyroTab tab) { return tabInfo[static_cast<int>(tab)]; }

// A stored UUID must be the canonical hyphenated form; braces or other spellings are not ours.
std::optional<QUuid> parseUuid(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    if (text.size() != 36)
        return std::nullopt;
    const QUuid id = QUuid::fromString(text);
    if (id.isNull() && text != QStringLiteral("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return id;
}

template <typename T, typename Decode>
std::optional<QList<T>> decodeArray(const QByteArray &json, Decode decodeOne)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<T> result;
    const QJsonArray array = document.array();
    result.reserve(array.size());
    for (const QJsonValue &element : array) {
        if (!element.isObject())
            return std::nullopt;
        std::optional<T> record = decodeOne(element.toObject());
        if (!record)
            return std::nullopt;
        result.append(std::move(*record));
    }
    return result;
}
} // namespace

QString NyroTabs::rawValue(NyroTab tab) { return QString::fromLatin1(info(tab).raw); }

QString NyroTabs::symbol(NyroTab tab) { return QString::fromLatin1(info(tab).symbol); }

std::optional<NyroTab> NyroTabs::fromRawValue(const QString &raw)
{
    for (const TabInfo &i : tabInfo) {
        if (raw == QLatin1String(i.raw))
            return i.tab;
    }
    return std::nullopt;
}

QString nyroUuidText(const QUuid &id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

QString NyroFile::name() const { return url().fileName(); }

QByteArray NyroRecordCoding::encodeFiles(const QList<NyroFile> &files)
{
    QJsonArray array;
    for (const NyroFile &file : files)
        array.append(QJsonObject{{QStringLiteral("id"), nyroUuidText(file.id)}, {QStringLiteral("path"), file.path}});
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<QList<NyroFile>> NyroRecordCoding::decodeFiles(const QByteArray &json)
{
    return decodeArray<NyroFile>(json, [](const QJsonObject &object) -> std::optional<NyroFile> {
        const auto id = parseUuid(object.value(QStringLiteral("id")));
        const QJsonValue path = object.value(QStringLiteral("path"));
        if (!id || !path.isString())
            return std::nullopt;
        return NyroFile{*id, path.toString()};
    });
}

QByteArray NyroRecordCoding::encodeTasks(const QList<NyroTask> &tasks)
{
    QJsonArray array;
    for (const NyroTask &task : tasks) {
        array.append(QJsonObject{{QStringLiteral("id"), nyroUuidText(task.id)},
                                 {QStringLiteral("title"), task.title},
                                 {QStringLiteral("done"), task.done}});
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<QList<NyroTask>> NyroRecordCoding::decodeTasks(const QByteArray &json)
{
    return decodeArray<NyroTask>(json, [](const QJsonObject &object) -> std::optional<NyroTask> {
        const auto id = parseUuid(object.value(QStringLiteral("id")));
        const QJsonValue title = object.value(QStringLiteral("title"));
        const QJsonValue done = object.value(QStringLiteral("done"));
        if (!id || !title.isString() || !done.isBool())
            return std::nullopt;
        return NyroTask{*id, title.toString(), done.toBool()};
    });
}
