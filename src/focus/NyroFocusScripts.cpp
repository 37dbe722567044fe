/*
 * Looks up Do Not Disturb scripts embedded as Qt resources and writes an on/off pair into a
 * folder. Flavour and shortcut name select a resource path, script() reads it, and install()
 * writes the bytes under the shortcut name. Before replacing an existing file, install() compares
 * its contents with the embedded scripts, so the resources also decide whether a file may be
 * overwritten.
 */
#include "focus/NyroFocusScripts.h"

#include "core/NyroLanguage.h"
#include "focus/NyroFocusShortcuts.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace NyroFocusScripts {

namespace {

// An unknown flavour or name gives an empty path, which script() turns into empty bytes and
// install() into an error. "mako" with the off name gives
// ":/resources/shortcuts/mako/focus-off.sh".
QString resourceFor(const QString &flavour, const QString &shortcutName)
{
    const QString file = shortcutName == NyroFocusShortcuts::onShortcut    ? QStringLiteral("focus-on.sh")
        : shortcutName == NyroFocusShortcuts::offShortcut ? QStringLiteral("focus-off.sh")
                                                           : QString();
    if (file.isEmpty() || !flavours().contains(flavour))
        return {};
    return QStringLiteral(":/resources/shortcuts/%1/%2").arg(flavour, file);
}

// Compares with both scripts of every flavour, so a pair installed for one desktop can be replaced
// by another's. The match is byte for byte: one edited character makes the file the person's own.
bool isShipped(const QByteArray &contents)
{
    for (const QString &flavour : flavours()) {
        for (const QString &name : {NyroFocusShortcuts::onShortcut, NyroFocusShortcuts::offShortcut}) {
            if (script(flavour, name) == contents)
                return true;
        }
    }
    return false;
}

} // namespace

QStringList flavours()
{
    return {QStringLiteral("gnome"), QStringLiteral("plasma"), QStringLiteral("xfce"), QStringLiteral("dunst"),
            QStringLiteral("mako")};
}

QString displayName(const QString &flavour)
{
    if (flavour == QLatin1String("gnome"))
        return QStringLiteral("GNOME");
    if (flavour == QLatin1String("xfce"))
        return QStringLiteral("Xfce");
    if (flavour == QLatin1String("plasma"))
        return QStringLiteral("KDE Plasma");
    return flavour;
}

QByteArray script(const QString &flavour, const QString &shortcutName)
{
    const QString path = resourceFor(flavour, shortcutName);
    if (path.isEmpty())
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

InstallOutcome install(const QString &folder, const QString &flavour)
{
    InstallOutcome outcome;
    if (!QDir().mkpath(folder)) {
        outcome.error = NyroLanguage::text(QStringLiteral("Could not create the folder %1.")).arg(folder);
        return outcome;
    }
    for (const QString &name : {NyroFocusShortcuts::onShortcut, NyroFocusShortcuts::offShortcut}) {
        const QByteArray contents = script(flavour, name);
        if (contents.isEmpty()) {
            outcome.error = NyroLanguage::text(QStringLiteral("There are no scripts for %1.")).arg(displayName(flavour));
            return outcome;
        }
        const QString path = QDir(folder).filePath(name);
        QFile existing(path);
        if (existing.exists()) {
            // A file that exists but can't be opened counts as the person's own and is kept.
            const bool ours = existing.open(QIODevice::ReadOnly) && isShipped(existing.readAll());
            existing.close();
            if (!ours) {
                outcome.kept << name;
                continue;
            }
        }
        // QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves
        // the earlier script whole.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size() || !file.flush() || !file.commit()) {
            outcome.error = file.errorString();
            return outcome;
        }
        // Mode 0755, set after the commit because only then does the new file carry its final
        // name.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                        | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        outcome.installed << name;
    }
    return outcome;
}

} // namespace NyroFocusScripts
