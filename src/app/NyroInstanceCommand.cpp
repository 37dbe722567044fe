#include "app/NyroInstanceCommand.h"

#include "platform/NyroLocalFile.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {
const QByteArray shelfPrefix = QByteArrayLiteral("shelf ");
}

NyroInstanceCommand NyroInstanceCommand::parse(const QByteArray &line)
{
    const qsizetype end = line.indexOf('\n');
    const QByteArray command = (end < 0 ? line : line.left(end)).trimmed();
    NyroInstanceCommand parsed;
    if (command == "open")
        parsed.kind = Kind::open;
    else if (command == "settings")
        parsed.kind = Kind::settings;
    else if (command == "state")
        parsed.kind = Kind::state;
    else if (command == "quit")
        parsed.kind = Kind::quit;
    else if (command.startsWith(shelfPrefix)) {
        // The paths come as one JSON array so that any byte a file name may hold survives the line.
        const QJsonDocument document = QJsonDocument::fromJson(command.mid(shelfPrefix.size()));
        if (!document.isArray()) {
            parsed.kind = Kind::malformedShelf;
            return parsed;
        }
        parsed.kind = Kind::shelf;
        for (const QJsonValue &value : document.array()) {
            const auto path = value.isString() ? NyroLocalFile::fromText(value.toString()) : std::nullopt;
            if (path && path->startsWith(u'/'))
                parsed.paths << *path;
        }
    }
    return parsed;
}

QByteArray NyroInstanceCommand::shelf(const QStringList &paths)
{
    // Names that are not valid UTF-8 travel as file URLs, their bytes percent-encoded.
    QJsonArray array;
    for (const QString &path : paths)
        array.append(NyroLocalFile::toText(path));
    return shelfPrefix + QJsonDocument(array).toJson(QJsonDocument::Compact);
}

QList<QByteArray> NyroInstanceCommand::shelfInParts(const QStringList &paths, qsizetype mostBytes)
{
    QList<QByteArray> parts;
    QStringList part;
    qsizetype size = shelfPrefix.size() + 3; // "[", "]" and the line break
    for (const QString &path : paths) {
        // The entry as it stands in the array, and the comma before it.
        const qsizetype entry = QJsonDocument(QJsonArray{NyroLocalFile::toText(path)}).toJson(QJsonDocument::Compact).size() - 2 + 1;
        if (shelfPrefix.size() + 3 + entry > mostBytes)
            continue;
        if (size + entry > mostBytes) {
            parts.append(shelf(part));
            part.clear();
            size = shelfPrefix.size() + 3;
        }
        part.append(path);
        size += entry;
    }
    if (!part.isEmpty() || parts.isEmpty())
        parts.append(shelf(part));
    return parts;
}
