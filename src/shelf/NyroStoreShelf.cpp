// The shelf's operations on the store: a short list of references to files kept at hand.
// The shelf never copies, moves or deletes anything on disk; an entry is only a path.

#include "core/NyroStore.h"
#include "platform/NyroLocalFile.h"
#include "platform/NyroWorkspace.h"

#include <QDir>
#include <QSet>
#include <algorithm>

namespace {
constexpr int shelfLength = 30;

// Only absolute paths of something that exists now are shelved. A relative path would point
// somewhere else tomorrow, and text that is really a URL ("file:///...") is not a path at all.
bool isShelvable(const QString &path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return false;
    return NyroLocalFile::exists(path);
}
} // namespace

void NyroStore::addFiles(const QStringList &paths)
{
    // Paths are compared as the exact text: Linux file systems keep differently normalised
    // names apart, so two spellings of "é" are two files and both may be shelved.
    QSet<QString> shelved;
    shelved.reserve(m_files.size() + paths.size());
    for (const NyroFile &file : m_files)
        shelved.insert(file.path);

    // Each new path goes to the front in turn, so a, b, c ends up as c, b, a before the old entries.
    QList<NyroFile> added;
    for (const QString &path : paths) {
        if (shelved.contains(path) || !isShelvable(path))
            continue;
        shelved.insert(path);
        added.append(NyroFile{QUuid::createUuid(), path});
    }

    // One publish per call, not one per path: a drop of a thousand files would otherwise write
    // the defaults and rebuild the shelf a thousand times for the same final list.
    QList<NyroFile> result;
    result.reserve(std::min<qsizetype>(added.size() + m_files.size(), shelfLength));
    for (auto it = added.crbegin(); it != added.crend() && result.size() < shelfLength; ++it)
        result.append(*it);
    for (const NyroFile &file : m_files) {
        if (result.size() >= shelfLength)
            break;
        result.append(file);
    }
    setFiles(result);
}

void NyroStore::addFilesWithPicker()
{
    if (const std::optional<QStringList> chosen = m_platform.workspace->pickFiles())
        addFiles(*chosen);
}

void NyroStore::removeFile(const NyroFile &file)
{
    QList<NyroFile> remaining = m_files;
    remaining.removeIf([&](const NyroFile &entry) { return entry.id == file.id; });
    setFiles(remaining);
}

bool NyroStore::isMissing(const NyroFile &file) { return !NyroLocalFile::exists(file.path); }

bool NyroStore::openFile(const NyroFile &file)
{
    // A file gone from disk is for the shelf to tell; the file manager would only fail silently.
    if (isMissing(file))
        return false;
    m_platform.workspace->openUrl(file.url());
    return true;
}
