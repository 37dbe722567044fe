#pragma once

#include <QImage>
#include <QString>

// The desktop's shared thumbnail cache (the freedesktop thumbnail standard): pictures of files
// that file managers made before, under $XDG_CACHE_HOME/thumbnails/<size>/<MD5 of the file's URI>.png,
// valid while their Thumb::MTime matches the file. For images without one, one is made and stored
// there for every program that reads the cache. Safe off the main thread; blocking, so keep it there.
namespace NyroThumbnails {

constexpr int largeSize = 256;

// Where the cache keeps (or would keep) the thumbnail of `path` in the folder for `size`
// ("normal", "large", "x-large", "xx-large").
QString cachePath(const QString &path, const QString &size);
// A thumbnail that is still true to the file, the largest first; null when there is none.
QImage lookUp(const QString &path);
// Makes and stores a large thumbnail of an image file; null for files that are no image.
QImage make(const QString &path);
// lookUp, then make for images.
QImage find(const QString &path);

} // namespace NyroThumbnails
