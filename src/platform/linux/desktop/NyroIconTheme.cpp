/*
 * Turns icon names into files of a freedesktop theme, and files into pictures, as two steps the
 * caller joins: find gives a path and load decodes it. find builds the chain of inherited themes
 * with themeNamed, which reads an index.theme into a Theme, then has lookUp score that theme's
 * folders against the size asked for. Two process-wide tables, each behind its own mutex, hold the
 * themes read and the answers given, so an icon installed later is not seen by a question already
 * answered.
 */
#include "platform/linux/desktop/NyroIconTheme.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QSettings>
#include <limits>
#include <memory>

namespace {

// One folder listed in index.theme. Which size fields count depends on the type: fixed uses size
// alone, scalable uses minSize to maxSize, threshold uses size give or take threshold.
struct Folder {
    QString path; // relative to the theme's folder
    QString context;
    enum class Type { fixed, scalable, threshold } type = Type::threshold;
    int size = 0;
    int minSize = 0;
    int maxSize = 0;
    int threshold = 2;

    bool matches(int pixels) const
    {
        switch (type) {
        case Type::fixed: return size == pixels;
        case Type::scalable: return minSize <= pixels && pixels <= maxSize;
        case Type::threshold: return qAbs(size - pixels) <= threshold;
        }
        return false;
    }
    // How far the folder's size is from the one asked for; smaller pictures count four times, since
    // enlarging blurs where reducing does not.
    int distance(int pixels) const
    {
        // low and high bound the sizes that fit, so a size between them gives 0. A threshold
        // folder of size 48 with threshold 2 spans 46 to 50: asked for 44 it is 2 away, asked for
        // 64 it is (64 - 50) * 4 = 56 away.
        const int low = type == Type::scalable ? minSize : type == Type::threshold ? size - threshold : size;
        const int high = type == Type::scalable ? maxSize : type == Type::threshold ? size + threshold : size;
        if (pixels < low)
            return low - pixels;
        if (pixels > high)
            return (pixels - high) * 4;
        return 0;
    }
};

// Not changed once it is in the table: callers share it through a pointer to const and read it
// without the lock.
struct Theme {
    QStringList roots; // the theme's folder under each search path that has it
    QList<Folder> folders;
    QStringList inherits;
};

// Themes read so far, by search paths and name, and the answers given; kept for the life of the
// process, as QIcon keeps its own.
QMutex themesLock;
QHash<QString, std::shared_ptr<const Theme>> themes;
QMutex answersLock;
QHash<QString, QString> answers;

std::shared_ptr<const Theme> themeNamed(const QString &name, const QStringList &searchPaths)
{
    const QString key = searchPaths.join(QLatin1Char(':')) + QLatin1Char('/') + name;
    // Held while the index is read too, so two threads asking for the same theme do not both parse
    // it.
    QMutexLocker lock(&themesLock);
    if (const auto found = themes.value(key))
        return found;
    auto theme = std::make_shared<Theme>();
    QString index;
    for (const QString &base : searchPaths) {
        const QString root = base + QLatin1Char('/') + name;
        if (!QFileInfo(root).isDir())
            continue;
        theme->roots.append(root);
        // The first search path with an index.theme decides the folders and parents; the other
        // paths add only their root.
        if (index.isEmpty() && QFileInfo::exists(root + QStringLiteral("/index.theme")))
            index = root + QStringLiteral("/index.theme");
    }
    if (!index.isEmpty()) {
        const QSettings file(index, QSettings::IniFormat);
        theme->inherits = file.value(QStringLiteral("Icon Theme/Inherits")).toStringList();
        for (const QString &path : file.value(QStringLiteral("Icon Theme/Directories")).toStringList()) {
            Folder folder;
            folder.path = path;
            const auto value = [&](const char *field, int fallback) {
                return file.value(path + QLatin1Char('/') + QLatin1String(field), fallback).toInt();
            };
            if (file.value(path + QStringLiteral("/Scale"), 1).toInt() != 1)
                continue;
            folder.size = value("Size", 0);
            folder.context = file.value(path + QStringLiteral("/Context")).toString();
            const QString type = file.value(path + QStringLiteral("/Type")).toString();
            folder.type = type == QLatin1String("Fixed")      ? Folder::Type::fixed
                          : type == QLatin1String("Scalable") ? Folder::Type::scalable
                                                              : Folder::Type::threshold;
            // Without MinSize or MaxSize the range shrinks to the folder's own size, which is why
            // Size is read first.
            folder.minSize = value("MinSize", folder.size);
            folder.maxSize = value("MaxSize", folder.size);
            folder.threshold = value("Threshold", 2);
            if (folder.size > 0)
                theme->folders.append(folder);
        }
    }
    // A theme found nowhere is stored as well, with no folders and no parents, so the disk is not
    // searched for it again.
    themes.insert(key, theme);
    return theme;
}

QString lookUp(const Theme &theme, const QString &name, int pixels, const QStringList &contexts)
{
    static const char *const extensions[] = {".png", ".svg"};
    QString nearest;
    int nearestDistance = std::numeric_limits<int>::max();
    for (const Folder &folder : theme.folders) {
        if (!contexts.isEmpty() && !contexts.contains(folder.context))
            continue;
        const int distance = folder.matches(pixels) ? 0 : folder.distance(pixels);
        // Only a strictly nearer folder is searched, and a folder lowers the bar only when it has
        // the icon. If fixed folders of 32 and 64 both have it and 40 is asked for, 32 scores 8 *
        // 4 = 32 and 64 scores 24, so the larger picture is taken.
        if (distance >= nearestDistance)
            continue;
        for (const QString &root : theme.roots) {
            for (const char *extension : extensions) {
                const QString file = root + QLatin1Char('/') + folder.path + QLatin1Char('/') + name + QLatin1String(extension);
                if (QFileInfo::exists(file)) {
                    if (distance == 0)
                        return file;
                    nearest = file;
                    nearestDistance = distance;
                }
            }
        }
    }
    return nearest;
}

} // namespace

namespace NyroIconTheme {

QString find(const QStringList &names, int pixels, const QString &theme, const QStringList &searchPaths,
             const QStringList &contexts)
{
    const QString question = QStringList{names.join(QLatin1Char(',')), QString::number(pixels), theme,
                                         searchPaths.join(QLatin1Char(':')), contexts.join(QLatin1Char(','))}
                                 .join(QLatin1Char('|'));
    {
        QMutexLocker lock(&answersLock);
        if (const auto known = answers.constFind(question); known != answers.constEnd())
            return *known;
    }
    QString answer;
    // The theme and everything it inherits, each once, with hicolor last as every theme implies.
    QStringList chain{theme};
    // The list grows while it is walked, so parents of parents are reached in turn; the contains
    // check ends the walk when themes inherit each other.
    for (int i = 0; i < chain.size(); ++i) {
        for (const QString &parent : themeNamed(chain.at(i), searchPaths)->inherits) {
            if (!chain.contains(parent))
                chain.append(parent);
        }
    }
    chain.removeAll(QStringLiteral("hicolor"));
    chain.append(QStringLiteral("hicolor"));
    for (const QString &name : names) {
        if (name.isEmpty() || !answer.isEmpty())
            continue;
        // The order of names outranks the order of themes: a name is tried through the whole
        // chain, hicolor included, before the next name is tried at all.
        for (const QString &member : chain) {
            answer = lookUp(*themeNamed(member, searchPaths), name, pixels, contexts);
            if (!answer.isEmpty())
                break;
        }
    }
    // The lock is not held during the search, so two threads may work out the same question at
    // once; the later insert replaces the earlier. An empty answer is kept too.
    QMutexLocker lock(&answersLock);
    answers.insert(question, answer);
    return answer;
}

QImage load(const QString &file, int pixels)
{
    // Named by its ending, a PNG is read by Qt's own reader: left to guess, Qt first loads every image
    // plugin and the libraries under them (TIFF, WebP, JPEG, MNG), 9 ms and 1.7 MB for one small icon.
    QImageReader reader(file, QFileInfo(file).suffix().toLower().toLatin1());
    reader.setAutoDetectImageFormat(false);
    if (!reader.canRead()) {
        // A file whose ending does not say what it holds.
        reader.setFormat(QByteArray());
        reader.setAutoDetectImageFormat(true);
        reader.setFileName(file);
    }
    const QSize size = reader.size();
    // The shape is kept: a 64 × 32 picture fitted into 48 becomes 48 × 24, and smaller pictures
    // are enlarged. When the reader cannot tell the size beforehand, the picture keeps its own.
    if (pixels > 0 && size.isValid() && (size.width() != pixels || size.height() != pixels))
        reader.setScaledSize(size.scaled(pixels, pixels, Qt::KeepAspectRatio));
    return reader.read();
}

} // namespace NyroIconTheme
