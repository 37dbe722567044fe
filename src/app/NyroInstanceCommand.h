#pragma once

#include <QByteArray>
#include <QStringList>

// A command line one launch of Nyro sends to the running instance, as both ends spell it.
struct NyroInstanceCommand {
    enum class Kind { open, settings, shelf, state, quit, malformedShelf, unknown };

    Kind kind = Kind::unknown;
    // For shelf: the absolute paths named, in the order given; anything else in the list is left out.
    QStringList paths;

    // The command in the bytes up to the first line break, spaces around it ignored.
    static NyroInstanceCommand parse(const QByteArray &line);
    // One line for the given absolute paths: any byte a file name may hold survives it.
    static QByteArray shelf(const QStringList &paths);
    // The same as several lines of at most mostBytes each (line break included), in the order given: sent
    // one after the other they shelve what the one line would. A path too long for any line is left out.
    static QList<QByteArray> shelfInParts(const QStringList &paths, qsizetype mostBytes);
};
