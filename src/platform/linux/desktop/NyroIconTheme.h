#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

// Icons of a freedesktop icon theme found and read without QIcon, so that it can be done off the main
// thread: the theme's index is read once, the named icons are looked for in the theme, then in what it
// inherits, then in hicolor, and the file found is decoded at the size asked for.
namespace NyroIconTheme {

// The folders of a theme that hold the icons of files and folders.
inline const QStringList fileContexts = {QStringLiteral("MimeTypes"), QStringLiteral("Places"), QStringLiteral("Legacy")};

// The file of the first of `names` that the theme (or what it inherits) has in its folders of the given
// contexts (all when none are given), at or nearest above `pixels`; empty when none has it. Answers
// are kept, so asking again costs a look in a table. Safe on any thread.
QString find(const QStringList &names, int pixels, const QString &theme, const QStringList &searchPaths,
             const QStringList &contexts = {});

// The picture in the file, fitted into `pixels` × `pixels` (at its own size when `pixels` is 0); null
// when it cannot be read.
QImage load(const QString &file, int pixels);

} // namespace NyroIconTheme
