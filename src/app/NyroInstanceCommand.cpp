#include "app/NyroInstanceCommand.h"

#include <QFileInfo>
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
            if (value.isString() && QFileInfo(value.toString()).isAbsolute())
                parsed.paths << value.toString();
        }
    }
    return parsed;
}

QByteArray NyroInstanceCommand::shelf(const QStringList &paths)
{
    return shelfPrefix + QJsonDocument(QJsonArray::fromStringList(paths)).toJson(QJsonDocument::Compact);
}
