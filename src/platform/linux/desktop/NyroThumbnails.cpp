/*
 * Finds a file's thumbnail in the desktop's shared cache, or makes one for an image and stores it
 * there. find tries lookUp first and falls back to make; both reach the cache through cachePath,
 * which names a thumbnail by the MD5 of the file's URI. make writes the URI and modification time
 * into the PNG's text, and lookUp compares them to tell whether a thumbnail still holds.
 */
#include "platform/linux/desktop/NyroThumbnails.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeDatabase>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

namespace NyroThumbnails {

namespace {
const QString uriKey = QStringLiteral("Thumb::URI");
const QString mtimeKey = QStringLiteral("Thumb::MTime");
// Images larger than this are left to the desktop's own thumbnailer rather than decoded here.
constexpr qint64 largestImageBytes = 64 * 1024 * 1024;

QString cacheRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/thumbnails");
}

QString uriOf(const QString &path)
{
    // Other programs hash the same URI, so its spelling must match theirs: absolute, with a space
    // as %20, for instance. Symbolic links are not resolved, so a link and its target have
    // separate thumbnails.
    return QString::fromUtf8(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded());
}
} // namespace

QString cachePath(const QString &path, const QString &size)
{
    const QByteArray md5 = QCryptographicHash::hash(uriOf(path).toUtf8(), QCryptographicHash::Md5).toHex();
    return cacheRoot() + QLatin1Char('/') + size + QLatin1Char('/') + QString::fromLatin1(md5) + QStringLiteral(".png");
}

QImage lookUp(const QString &path)
{
    const QFileInfo file(path);
    if (!file.isFile())
        return {};
    const QString mtime = QString::number(file.lastModified().toSecsSinceEpoch());
    const QString uri = uriOf(path);
    for (const QString &size : {QStringLiteral("xx-large"), QStringLiteral("x-large"), QStringLiteral("large"), QStringLiteral("normal")}) {
        const QString cached = cachePath(path, size);
        if (!QFileInfo::exists(cached))
            continue;
        // Read as PNG whatever it holds; a damaged file gives a null image and the next size is
        // tried. A missing modification time rejects the thumbnail, a missing URI does not.
        const QImage image(cached, "png");
        // A thumbnail of an older version of the file, or of another file by a hash collision, is stale.
        if (image.isNull() || image.text(mtimeKey) != mtime || (!image.text(uriKey).isEmpty() && image.text(uriKey) != uri))
            continue;
        return image;
    }
    return {};
}

QImage make(const QString &path)
{
    const QFileInfo file(path);
    if (!file.isFile() || file.size() > largestImageBytes
        || !QMimeDatabase().mimeTypeForFile(file).name().startsWith(QLatin1String("image/")))
        return {};
    // Never a thumbnail of a thumbnail.
    if (file.absoluteFilePath().startsWith(cacheRoot() + QLatin1Char('/')))
        return {};
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    // Scaled while decoding, so a large photo need not be held at full size: 4000 × 3000 becomes
    // 256 × 192. The box is square, so a rotation by the auto-transform still fits it.
    if (full.isValid() && (full.width() > largeSize || full.height() > largeSize))
        reader.setScaledSize(full.scaled(largeSize, largeSize, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // Catches pictures whose size the reader could not tell before decoding.
    if (image.width() > largeSize || image.height() > largeSize)
        image = image.scaled(largeSize, largeSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);

    image.setText(uriKey, uriOf(path));
    image.setText(mtimeKey, QString::number(file.lastModified().toSecsSinceEpoch()));
    const QString target = cachePath(path, QStringLiteral("large"));
    // The cache is private to the person (0700 folders, 0600 files), and written whole or not at all.
    if (QDir().mkpath(QFileInfo(target).absolutePath())) {
        // mkpath leaves the folders' permissions to the process's umask, so they are narrowed
        // afterwards.
        QFile::setPermissions(cacheRoot(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(QFileInfo(target).absolutePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QSaveFile out(target);
        if (out.open(QIODevice::WriteOnly)) {
            out.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
            QImageWriter writer(&out, "png");
            if (writer.write(image) && out.flush())
                out.commit();
            else
                out.cancelWriting();
        }
    }
    // Returned even when storing failed: the cache only saves work later.
    return image;
}

QImage find(const QString &path)
{
    const QImage cached = lookUp(path);
    return cached.isNull() ? make(path) : cached;
}

} // namespace NyroThumbnails
