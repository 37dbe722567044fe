/*
 * Switches start at login by writing or removing one desktop entry file, and reads that file to
 * tell whether it is on. setEnabled() picks the program path, makes the folder and writes the
 * entry with the path quoted by quotedExec(). Nothing is cached, so isEnabled() also sees changes
 * made to the file by others.
 */
#include "platform/linux/NyroAutostartLoginItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {
// Quoting of the Exec key: the whole path in double quotes, with the reserved characters escaped.
QString quotedExec(const QString &program)
{
    QString escaped;
    for (const QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            escaped += u'\\';
        escaped += c;
    }
    // A literal percent sign in Exec is written twice; the backslash needs doubling at the string level.
    escaped.replace(u'%', QStringLiteral("%%"));
    // Comes after the loop so that the backslashes added there are doubled too: a$b becomes a\$b
    // and then a\\$b.
    escaped.replace(u'\\', QStringLiteral("\\\\"));
    return u'"' + escaped + u'"';
}
} // namespace

NyroAutostartLoginItem::NyroAutostartLoginItem(QString entryPath, QString program)
    : m_entryPath(std::move(entryPath)), m_program(std::move(program))
{
}

QString NyroAutostartLoginItem::standardPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart/nyro.desktop");
}

bool NyroAutostartLoginItem::isEnabled() const
{
    QFile file(m_entryPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed == "Hidden=true" || trimmed == "X-GNOME-Autostart-enabled=false")
            return false;
    }
    // An entry that can be read counts as on unless one of its lines switches it off.
    return true;
}

std::optional<QString> NyroAutostartLoginItem::setEnabled(bool enabled)
{
    if (!enabled) {
        // Already off is a success: an empty optional means no error, a string says what failed.
        if (!QFileInfo::exists(m_entryPath))
            return std::nullopt;
        QFile file(m_entryPath);
        if (!file.remove())
            return file.errorString();
        return std::nullopt;
    }
    const QString program = m_program.isEmpty() ? QCoreApplication::applicationFilePath() : m_program;
    if (program.isEmpty())
        return QStringLiteral("the program's own path is unknown");
    if (!QDir().mkpath(QFileInfo(m_entryPath).absolutePath()))
        return QStringLiteral("cannot create %1").arg(QFileInfo(m_entryPath).absolutePath());
    // The text goes to a temporary file that replaces the entry only on commit(), so a failure
    // leaves the old entry whole.
    QSaveFile file(m_entryPath);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Dalmerot Nyro\n"
                                         "Comment=Notch panel of everyday tools\n"
                                         "Exec=%1\n"
                                         "Icon=nyro\n"
                                         "Terminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(quotedExec(program));
    file.write(entry.toUtf8());
    // commit() also fails after an earlier write error, so this one check covers write() too.
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}
