/*
 * Converts the shelf's files and the to-dos to and from JSON arrays, and holds the tabs' names and
 * the display form of file names. Strict decoding gives up on the first bad element, while lenient
 * decoding returns the readable records beside the elements it set aside. Those elements survive a
 * save only if the caller passes them back to the encoder, which puts them after the records. An
 * id that is no UUID travels with its record as raw JSON and is written back in that form.
 */
#include "core/NyroRecords.h"

#include "platform/NyroLocalFile.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
struct TabInfo {
    NyroTab tab;
    const char *raw;
    const char *symbol;
};

// Indexed by the enum's value, so the rows must stay in the order of NyroTab; a row out of place
// would give a tab another's title and symbol.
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
    // QUuid also reads the form in braces, which is 38 characters long; the length rules it out.
    if (text.size() != 36)
        return std::nullopt;
    const QUuid id = QUuid::fromString(text);
    // QUuid returns the null UUID for text it cannot read, so a null result counts only when the
    // text really spells it out.
    if (id.isNull() && text != QStringLiteral("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return id;
}

// Compact JSON of one value (a document holds only arrays and objects, so it goes in one and comes out).
QByteArray compactJson(const QJsonValue &value)
{
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Cuts off the brackets of the wrapping array: ["x"] becomes "x", quotes included.
    return wrapped.mid(1, wrapped.size() - 2);
}

QJsonValue jsonValue(const QByteArray &compact)
{
    // The reverse of compactJson: the brackets make a document of the value, whose only element is
    // then taken out.
    return QJsonDocument::fromJson('[' + compact + ']').array().at(0);
}

// An id as a person may have written it: a UUID is taken as it is; anything else stays as written and
// stands for the same UUID each time it is read. Without an id the entry gets a new one.
QUuid readId(const QJsonValue &value, QByteArray &handWritten)
{
    if (const auto id = parseUuid(value))
        return *id;
    // The new id is random and handWritten stays empty, so the id differs at each reading until
    // the list has been encoded and stored.
    if (value.isUndefined() || value.isNull())
        return QUuid::createUuid();
    handWritten = compactJson(value);
    static const QUuid space = QUuid::fromString(QStringLiteral("{5b0d6a2e-6f44-4c1e-9d35-0c3f7f4b2a91}"));
    // A version 5 UUID is a hash of the namespace and the name, so equal JSON gives an equal id.
    // Changing the namespace would change every id derived this way.
    return QUuid::createUuidV5(space, handWritten);
}

// The list's JSON with the elements set aside put back at its end, unchanged.
QByteArray withUnread(QByteArray list, const QJsonArray &unread)
{
    if (unread.isEmpty())
        return list;
    // Expects a compact array. Without its closing bracket an empty list is just "[", one byte,
    // and the first element then needs no comma: [] with an unread 5 becomes [5].
    list.chop(1);
    for (const QJsonValue &element : unread) {
        if (list.size() > 1)
            list += ',';
        list += compactJson(element);
    }
    list += ']';
    return list;
}

template <typename T, typename Decode>
std::optional<NyroRecordCoding::Lenient<T>> decodeLeniently(const QByteArray &json, Decode decodeOne)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // Only text that is not a JSON array fails as a whole; an empty array is a valid list without
    // records.
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    NyroRecordCoding::Lenient<T> result;
    const QJsonArray array = document.array();
    result.records.reserve(array.size());
    for (const QJsonValue &element : array) {
        // From [5, {"title": "a", "done": true}] the to-do becomes a record and 5 goes to unread,
        // as does an object that decodeOne turns down.
        std::optional<T> record = element.isObject() ? decodeOne(element.toObject()) : std::nullopt;
        if (record)
            result.records.append(std::move(*record));
        else
            result.unread.append(element);
    }
    return result;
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
        // One refused element discards the records already read, so a caller never gets part of a
        // list.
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

// QUuid writes lower-case digits, hence the conversion; parseUuid reads either case.
QString nyroUuidText(const QUuid &id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

QUrl NyroFile::url() const { return NyroLocalFile::url(path); }

QString NyroFile::name() const
{
    const qsizetype slash = path.lastIndexOf(u'/');
    // "/home/a.txt" gives "a.txt". A path without a slash or ending in one is returned whole, so
    // the name is empty only for an empty path.
    return slash < 0 || slash + 1 == path.size() ? path : path.sliced(slash + 1);
}

QString nyroVisibleName(const QString &name)
{
    QString shown = name;
    // Each replacement is one unit for one unit, so the length and the positions hold while the
    // text is changed in place. A line break, 0x0a, becomes U+240A, and a low surrogate that
    // follows its high one belongs to a real character and stays.
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const char16_t u = shown.at(i).unicode();
        if (u < 0x20)
            shown[i] = QChar(char16_t(0x2400 + u)); // the Control Pictures block, in the same order
        else if (u == 0x7f)
            shown[i] = QChar(char16_t(0x2421));
        else if (QChar::isLowSurrogate(u) && (i == 0 || !shown.at(i - 1).isHighSurrogate()))
            shown[i] = QChar::ReplacementCharacter; // a byte of the name that is not UTF-8
    }
    return shown;
}

QByteArray NyroRecordCoding::encodeFiles(const QList<NyroFile> &files, const QJsonArray &unread)
{
    QJsonArray array;
    for (const NyroFile &file : files) {
        // A hand-written id goes back as the JSON value it was, not as the UUID derived from it,
        // so saving does not rewrite what the person typed.
        const QJsonValue id = file.handWrittenId.isEmpty() ? QJsonValue(nyroUuidText(file.id)) : jsonValue(file.handWrittenId);
        array.append(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("path"), NyroLocalFile::toText(file.path)}});
    }
    for (const QJsonValue &element : unread)
        array.append(element);
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<NyroRecordCoding::Lenient<NyroFile>> NyroRecordCoding::decodeFilesLeniently(const QByteArray &json)
{
    return decodeLeniently<NyroFile>(json, [](const QJsonObject &object) -> std::optional<NyroFile> {
        const QJsonValue path = object.value(QStringLiteral("path"));
        const auto text = path.isString() ? NyroLocalFile::fromText(path.toString()) : std::nullopt;
        // Without a usable path there is nothing to refer to, so the element is set aside instead
        // of becoming an empty entry.
        if (!text || text->isEmpty())
            return std::nullopt;
        NyroFile file;
        file.id = readId(object.value(QStringLiteral("id")), file.handWrittenId);
        file.path = *text;
        return file;
    });
}

std::optional<QList<NyroFile>> NyroRecordCoding::decodeFiles(const QByteArray &json)
{
    return decodeArray<NyroFile>(json, [](const QJsonObject &object) -> std::optional<NyroFile> {
        // The id must already be a canonical UUID here: a hand-written one, which
        // decodeFilesLeniently accepts, fails the whole list.
        const auto id = parseUuid(object.value(QStringLiteral("id")));
        const QJsonValue path = object.value(QStringLiteral("path"));
        const auto text = path.isString() ? NyroLocalFile::fromText(path.toString()) : std::nullopt;
        if (!id || !text)
            return std::nullopt;
        return NyroFile{*id, *text};
    });
}

namespace {
// JSON's escapes for the UTF-8 of a piece of text without lone surrogates: quotes, backslashes and
// control characters escaped.
void appendEscapedUtf8(QByteArray &out, QStringView text)
{
    static constexpr char hex[] = "0123456789abcdef";
    const QByteArray utf8 = text.toUtf8();
    for (const char ch : utf8) {
        // Plain char may be signed, and the bytes of non-ASCII characters would then be negative,
        // pass the test for control characters and index hex out of range.
        const auto c = uchar(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (c < 0x20) {
                const char escaped[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xf]};
                out.append(escaped, sizeof escaped);
            } else {
                out += ch;
            }
        }
    }
}

// A JSON string of the text.
void appendJsonString(QByteArray &out, const QString &text)
{
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    // A lone surrogate has no UTF-8 and would come back as a replacement character; written as its
    // escape, as JSON allows, it reads back as it was.
    qsizetype run = 0;
    // run marks the start of the text not yet written. Ordinary characters only move i on, and
    // whole stretches are converted at once.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A proper pair stays in the stretch and is written as ordinary UTF-8; both halves are
        // stepped over so that the second is not taken for a lone one.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (!c.isSurrogate())
            continue;
        // The text before the lone surrogate has to go out first to keep the order; run then
        // restarts just after it.
        appendEscapedUtf8(out, QStringView(text).mid(run, i - run));
        const ushort u = c.unicode();
        const char escaped[] = {'\\', 'u', hex[u >> 12], hex[(u >> 8) & 0xf], hex[(u >> 4) & 0xf], hex[u & 0xf]};
        out.append(escaped, sizeof escaped);
        run = i + 1;
    }
    // Writes what follows the last lone surrogate, which is the whole text when there was none.
    appendEscapedUtf8(out, QStringView(text).mid(run));
    out += '"';
}
} // namespace

// Written by hand rather than through QJsonDocument: the list is re-encoded whole on every change,
// and for thousands of to-dos the document's way takes tens of milliseconds.
QByteArray NyroRecordCoding::encodeTasks(const QList<NyroTask> &tasks, const QJsonArray &unread)
{
    QByteArray out;
    // Two bytes for the brackets. The 70 for each task are its keys and punctuation, "false", the
    // quoted 36-character id, the title's quotes and a comma. Titles with escapes or non-ASCII
    // characters can need more, and the buffer then simply grows.
    qsizetype estimate = 2;
    for (const NyroTask &task : tasks)
        estimate += 70 + task.title.size();
    out.reserve(estimate);
    out += '[';
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        const NyroTask &task = tasks.at(i);
        if (i > 0)
            out += ',';
        // The keys stand in alphabetical order, as QJsonDocument would write them.
        out += "{\"done\":";
        out += task.done ? "true" : "false";
        out += ",\"id\":";
        if (task.handWrittenId.isEmpty()) {
            out += '"';
            out += nyroUuidText(task.id).toLatin1();
            out += '"';
        } else {
            // Already JSON, with its own quotes if it is a string, so it goes in as it stands;
            // escaping it again would change the id.
            out += task.handWrittenId;
        }
        out += ",\"title\":";
        appendJsonString(out, task.title);
        out += '}';
    }
    out += ']';
    return withUnread(std::move(out), unread);
}

std::optional<QList<NyroTask>> NyroRecordCoding::decodeTasks(const QByteArray &json)
{
    return decodeArray<NyroTask>(json, [](const QJsonObject &object) -> std::optional<NyroTask> {
        const auto id = parseUuid(object.value(QStringLiteral("id")));
        const QJsonValue title = object.value(QStringLiteral("title"));
        const QJsonValue done = object.value(QStringLiteral("done"));
        // done has to be a JSON true or false; a 1 or "true" fails the list.
        if (!id || !title.isString() || !done.isBool())
            return std::nullopt;
        return NyroTask{*id, title.toString(), done.toBool()};
    });
}

std::optional<NyroRecordCoding::Lenient<NyroTask>> NyroRecordCoding::decodeTasksLeniently(const QByteArray &json)
{
    return decodeLeniently<NyroTask>(json, [](const QJsonObject &object) -> std::optional<NyroTask> {
        const QJsonValue title = object.value(QStringLiteral("title"));
        const QJsonValue done = object.value(QStringLiteral("done"));
        // A to-do without a proper title or done state is set aside rather than given defaults, so
        // what the person wrote is not overwritten.
        if (!title.isString() || !done.isBool())
            return std::nullopt;
        NyroTask task;
        // Fills handWrittenId as well when the id is not a UUID, which encodeTasks later writes in
        // place of the derived one.
        task.id = readId(object.value(QStringLiteral("id")), task.handWrittenId);
        task.title = title.toString();
        task.done = done.toBool();
        return task;
    });
}
