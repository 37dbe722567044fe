#include "platform/linux/calendar/NyroVdirEventStore.h"

#include "platform/NyroWorkPool.h"
#include "platform/linux/calendar/NyroICalendarFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QUuid>
#include <algorithm>
#include <limits>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A calendar's own name from its displayname file, else its folder's name.
QString calendarTitle(const QDir &folder)
{
    QFile file(folder.filePath(QStringLiteral("displayname")));
    if (file.open(QIODevice::ReadOnly)) {
        const QString name = QString::fromUtf8(file.read(1024)).section(QLatin1Char('\n'), 0, 0).trimmed();
        if (!name.isEmpty())
            return name;
    }
    return folder.dirName();
}

// The colour a sync tool stored for the calendar, when it is one.
QString calendarColour(const QDir &folder)
{
    QFile file(folder.filePath(QStringLiteral("color")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.read(64)).trimmed();
    // CalDAV servers often add an alpha pair ("#RRGGBBAA"); the colour is the first six digits.
    static const QRegularExpression hex(QStringLiteral("^#[0-9A-Fa-f]{6}([0-9A-Fa-f]{2})?$"));
    return hex.match(text).hasMatch() ? text.left(7).toUpper() : QString();
}

QFileInfoList calendarFolders(const QString &root)
{
    // Name order, so that "the first writable calendar" is the same on every run.
    return QDir(root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

bool writeAtomically(const QString &path, const QByteArray &data, QString *error)
{
    // An unnamed file in the same folder that gets the name once whole: readers see all of the event
    // or none of it, and a process killed half-way leaves nothing behind.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    if (file.write(data) != data.size() || !file.flush()) {
        *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (::fsync(file.handle()) != 0) {
        *error = QString::fromLocal8Bit(strerror(errno));
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace

QString NyroVdirEventStore::standardRoot()
{
    const QString chosen = qEnvironmentVariable("NYRO_CALENDARS");
    return chosen.isEmpty() ? QDir::home().filePath(QStringLiteral(".calendars")) : chosen;
}

NyroVdirEventStore::NyroVdirEventStore(QString root) : m_root(std::move(root)) {}

NyroVdirEventStore::~NyroVdirEventStore() = default;

NyroEventStore::Access NyroVdirEventStore::access() const
{
    const QFileInfo info(m_root);
    if (!info.exists())
        return Access::NotDetermined;
    return info.isDir() && info.isReadable() && info.isExecutable() ? Access::FullAccess : Access::Denied;
}

std::optional<QString> NyroVdirEventStore::requestAccess()
{
    // A root the user has closed stays closed: the answer is "denied", not a failure.
    if (access() == Access::Denied)
        return std::nullopt;
    QDir root(m_root);
    if (!root.exists() && !QDir().mkpath(m_root))
        return QStringLiteral("Couldn't create the calendar folder.");
    QFile::setPermissions(m_root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!calendarFolders(m_root).isEmpty())
        return std::nullopt;

    if (!root.mkdir(firstCalendarFolder))
        return QStringLiteral("Couldn't create the calendar folder.");
    QString error;
    writeAtomically(root.filePath(firstCalendarFolder + QStringLiteral("/displayname")), firstCalendarName.toUtf8(),
                    &error);
    return std::nullopt;
}

QUrl NyroVdirEventStore::accessSettingsUrl() const
{
    // The root when it is there, so the file manager shows what to fix; else the folder it belongs in.
    const QFileInfo info(m_root);
    return QUrl::fromLocalFile(info.exists() ? info.absoluteFilePath() : info.absolutePath());
}

QList<NyroEventStore::Calendar> NyroVdirEventStore::calendars() const
{
    QList<Calendar> result;
    if (access() != Access::FullAccess)
        return result;
    for (const QFileInfo &folder : calendarFolders(m_root)) {
        if (!folder.isReadable() || !folder.isExecutable())
            continue;
        const QDir dir(folder.filePath());
        // The folder as the person would find it, from their home.
        QString where = QDir::toNativeSeparators(folder.absoluteFilePath());
        const QString home = QDir::homePath();
        if (where.startsWith(home + u'/'))
            where = u'~' + where.mid(home.size());
        result.append({folder.fileName(), calendarTitle(dir), calendarColour(dir),
                       folder.isWritable() && folder.isExecutable(), where});
    }
    return result;
}

std::optional<NyroEventStore::Calendar> NyroVdirEventStore::defaultCalendarForNewEvents() const
{
    for (const Calendar &calendar : calendars()) {
        if (calendar.writable)
            return calendar;
    }
    return std::nullopt;
}

qsizetype NyroVdirEventStore::cachedFiles() const
{
    const QMutexLocker lock(&m_lock);
    qsizetype count = 0;
    for (const auto &folder : std::as_const(m_cache))
        count += folder.size();
    return count;
}

qsizetype NyroVdirEventStore::parsedFiles() const
{
    const QMutexLocker lock(&m_lock);
    qsizetype count = 0;
    for (const auto &folder : std::as_const(m_cache)) {
        for (const CacheEntry &entry : folder)
            count += entry.parsed ? 1 : 0;
    }
    return count;
}

std::shared_ptr<const NyroICalendarFile> NyroVdirEventStore::parsedFile(const QString &path, CacheEntry &entry) const
{
    if (entry.size > largestFile) {
        // Remembered as skipped, so the log says it once, not every minute.
        if (!entry.spanKnown)
            qWarning().noquote() << QStringLiteral("NYRO: calendar file skipped, too large: %1").arg(path);
        entry.spanKnown = true;
        entry.firstMs = entry.lastMs = std::numeric_limits<qint64>::min();
        return {};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        entry.size = -1; // vanished or closed since the listing: read again at the next load
        return {};
    }
    // Read no more than the limit, in case the file grows while it is read.
    const QByteArray data = file.read(largestFile + 1);
    if (data.size() > largestFile)
        return {};
    entry.parsed = NyroICalendarFile::parse(data, QFileInfo(path).completeBaseName());
    const auto [first, last] = entry.parsed->span();
    entry.spanKnown = true;
    entry.firstMs = first;
    entry.lastMs = last;
    return entry.parsed;
}

QList<NyroEventStore::Occurrence> NyroVdirEventStore::events(const QDateTime &start, const QDateTime &end) const
{
    QList<Occurrence> result;
    const QMutexLocker lock(&m_lock);
    const quint64 load = ++m_load;
    QSet<QString> listed;
    if (access() == Access::FullAccess && start.isValid() && end.isValid() && start < end) {
        const QDateTime from = start.toUTC();
        const QDateTime to = end.toUTC();
        const qint64 fromMs = from.toMSecsSinceEpoch();
        const qint64 toMs = to.toMSecsSinceEpoch();
        for (const QFileInfo &folder : calendarFolders(m_root)) {
            if (NyroWorkPool::stopping())
                break;
            // Only .ics files: a sync tool's .tmp files and files without an extension are not events.
            // Listed and examined through the folder's own handle: this runs every minute over every event.
            const QString folderPath = folder.filePath();
            DIR *listing = ::opendir(QFile::encodeName(folderPath).constData());
            if (!listing)
                continue;
            listed.insert(folderPath);
            QHash<QByteArray, CacheEntry> &known = m_cache[folderPath];
            QList<QByteArray> names;
            while (const dirent *entry = ::readdir(listing)) {
                const QByteArray name(entry->d_name);
                if (name.endsWith(".ics") && !name.startsWith('.'))
                    names.append(name);
            }
            std::sort(names.begin(), names.end());
            for (const QByteArray &name : std::as_const(names)) {
                if (NyroWorkPool::stopping())
                    break;
                struct stat status;
                if (::fstatat(::dirfd(listing), name.constData(), &status, 0) != 0 || !S_ISREG(status.st_mode))
                    continue;
                const qint64 modified = qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
                const qint64 changed = qint64(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec;
                const qint64 size = qint64(status.st_size);
                CacheEntry &entry = known[name];
                if (entry.modified != modified || entry.changed != changed || entry.size != size) {
                    entry = CacheEntry();
                    entry.modified = modified;
                    entry.changed = changed;
                    entry.size = size;
                }
                entry.seenIn = load;
                // A file whose events all lie elsewhere is not read at all.
                if (entry.spanKnown && !(entry.firstMs < toMs && entry.lastMs >= fromMs))
                    continue;
                std::shared_ptr<const NyroICalendarFile> parsed = entry.parsed;
                if (!parsed)
                    parsed = parsedFile(folderPath + QLatin1Char('/') + QFile::decodeName(name), entry);
                if (!parsed)
                    continue;
                if (!(entry.firstMs < toMs && entry.lastMs >= fromMs)) {
                    entry.parsed.reset(); // read for its span only
                    continue;
                }
                entry.usedIn = load;
                const qsizetype first = result.size();
                parsed->appendOccurrences(from, to, result);
                for (qsizetype i = first; i < result.size(); ++i)
                    result[i].calendar = folder.fileName();
            }
            ::closedir(listing);
        }
    }
    // Files that are gone, or were not listed this time, are let go; so are the events of files that
    // recent loads have not needed.
    for (auto folder = m_cache.begin(); folder != m_cache.end();) {
        if (!listed.contains(folder.key())) {
            folder = m_cache.erase(folder);
            continue;
        }
        folder->removeIf([load](const auto &entry) { return entry.value().seenIn != load; });
        for (CacheEntry &entry : *folder) {
            if (entry.parsed && load - entry.usedIn > keptLoads)
                entry.parsed.reset();
        }
        ++folder;
    }
    return result;
}

std::optional<QString> NyroVdirEventStore::saveEvent(const QString &calendarIdentifier, const QString &title,
                                                     const QDateTime &start, const QDateTime &end)
{
    const QDir calendar(QDir(m_root).filePath(calendarIdentifier));
    // A calendar is a folder directly under the root, never a path that leads elsewhere.
    if (calendarIdentifier.isEmpty() || calendarIdentifier.contains(QLatin1Char('/')) || calendarIdentifier == u"."
        || calendarIdentifier == u".." || !calendar.exists())
        return QStringLiteral("The calendar folder is missing.");
    const QString uid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QByteArray data =
        NyroICalendarFile::newEvent(uid, title, start, end, QDateTime::currentDateTimeUtc());
    QString error;
    if (!writeAtomically(calendar.filePath(uid + QStringLiteral(".ics")), data, &error))
        return error;
    return std::nullopt;
}
