#include "platform/linux/desktop/NyroAutostartLoginItem.h"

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
    escaped.replace(u'\\', QStringLiteral("\\\\"));
    return u'"' + escaped + u'"';
}

// The entry's own switch: false when it says Hidden=true or X-GNOME-Autostart-enabled=false.
bool entrySaysOn(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed == "Hidden=true" || trimmed == "X-GNOME-Autostart-enabled=false")
            return false;
    }
    return true;
}
} // namespace

NyroAutostartLoginItem::NyroAutostartLoginItem(QString entryPath, QString program, QStringList systemEntryPaths)
    : m_entryPath(std::move(entryPath)), m_program(std::move(program)), m_systemEntryPaths(std::move(systemEntryPaths))
{
}

QStringList NyroAutostartLoginItem::standardSystemPaths()
{
    QStringList paths = QStandardPaths::locateAll(QStandardPaths::GenericConfigLocation,
                                                  QStringLiteral("autostart/nyro.desktop"));
    paths.removeAll(standardPath());
    return paths;
}

QString NyroAutostartLoginItem::standardPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart/nyro.desktop");
}

bool NyroAutostartLoginItem::isEnabled() const { return entrySaysOn(m_entryPath); }

std::optional<QString> NyroAutostartLoginItem::setEnabled(bool enabled)
{
    if (!enabled) {
        // Already off, perhaps by the person's own hand: nothing to undo.
        if (!QFileInfo::exists(m_entryPath) || !entrySaysOn(m_entryPath))
            return std::nullopt;
        // With a system entry of the same name, only a hidden user entry keeps it from starting Nyro.
        if (!m_systemEntryPaths.isEmpty())
            return writeEntry(QStringLiteral("[Desktop Entry]\nType=Application\nName=Dalmerot Nyro\nHidden=true\n"));
        QFile file(m_entryPath);
        if (!file.remove())
            return file.errorString();
        return std::nullopt;
    }
    const QString program = m_program.isEmpty() ? QCoreApplication::applicationFilePath() : m_program;
    if (program.isEmpty())
        return QStringLiteral("the program's own path is unknown");
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Dalmerot Nyro\n"
                                         "Comment=Notch panel of everyday tools\n"
                                         "Exec=%1\n"
                                         "Icon=com.dalmerot.Nyro\n" // the name the icon is installed under
                                         "Terminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(quotedExec(program));
    return writeEntry(entry);
}

std::optional<QString> NyroAutostartLoginItem::writeEntry(const QString &entry)
{
    if (!QDir().mkpath(QFileInfo(m_entryPath).absolutePath()))
        return QStringLiteral("cannot create %1").arg(QFileInfo(m_entryPath).absolutePath());
    QSaveFile file(m_entryPath);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // A failed buffered write shows only at flush(); committing then would put an empty entry in place.
    const QByteArray bytes = entry.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}
