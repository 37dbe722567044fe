#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

// Paths of local files as QString without losing a byte. Linux names are bytes, not text: a byte that
// is not part of valid UTF-8 is held as the lone surrogate U+DC80 + byte (the "surrogate escape" that
// Python uses), which no valid name decodes to, so the exact bytes come back. Qt's own file classes
// would turn such a path into another one, so the file system is asked through these helpers.
namespace NyroLocalFile {

QString fromBytes(const QByteArray &bytes);
QByteArray toBytes(const QString &path);
// Whether the path holds bytes that are not valid UTF-8.
bool hasRawBytes(const QString &path);

// The file URL of an absolute path, every byte that needs it percent-encoded, as a URI list,
// xdg-open and file managers expect.
QUrl url(const QString &path);
// The absolute path on this machine that a file URL names: none for another scheme, another host, or
// a relative path. "file://localhost/…" names this machine too, though Qt reads its host as a share.
// Percent-encoded bytes come back as they were, valid UTF-8 or not.
std::optional<QString> path(const QUrl &url);

// The path as text for JSON: the path itself when it is valid UTF-8, else its file URL.
QString toText(const QString &path);
// Reads what toText wrote; a "file:" URL that names no local absolute path gives none.
std::optional<QString> fromText(const QString &text);

// As QFileInfo's: a link that points nowhere is not there.
bool exists(const QString &path);
bool isDir(const QString &path);
// The path made absolute against the current folder and cleaned of "." and "..".
QString absolute(const QString &path);

} // namespace NyroLocalFile
