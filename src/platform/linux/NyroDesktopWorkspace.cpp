#include "platform/linux/NyroDesktopWorkspace.h"

#include <QApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QStyle>

namespace {
// Starting a file manager by bus activation can take seconds; past this the folders open instead.
constexpr int showItemsTimeoutMs = 10000;

void openFolders(const QStringList &paths)
{
    for (const QString &folder : NyroDesktopWorkspace::foldersOf(paths)) {
        if (QFileInfo(folder).isDir())
            QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    }
}
} // namespace

NyroDesktopWorkspace::NyroDesktopWorkspace(QDBusConnection bus) : m_bus(std::move(bus)) {}

bool NyroDesktopWorkspace::openUrl(const QUrl &url) { return QDesktopServices::openUrl(url); }

QStringList NyroDesktopWorkspace::foldersOf(const QStringList &paths)
{
    QStringList folders;
    for (const QString &path : paths) {
        const QString folder = QFileInfo(path).absolutePath();
        if (!folders.contains(folder))
            folders.append(folder);
    }
    return folders;
}

bool NyroDesktopWorkspace::fileManagerAvailable() const
{
    if (!m_bus.isConnected())
        return false;
    QDBusConnectionInterface *bus = m_bus.interface();
    if (!bus)
        return false;
    // A file manager that is not running yet may still be started by the bus on the first call.
    return bus->isServiceRegistered(fileManagerService).value()
        || bus->activatableServiceNames().value().contains(fileManagerService);
}

void NyroDesktopWorkspace::revealFiles(const QStringList &paths)
{
    if (paths.isEmpty()) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QDir::homePath()));
        return;
    }
    if (!fileManagerAvailable()) {
        openFolders(paths);
        return;
    }

    // Fully encoded URIs: file managers parse them with their own URI code, which expects
    // spaces and non-ASCII bytes percent-encoded.
    QStringList uris;
    uris.reserve(paths.size());
    for (const QString &path : paths)
        uris.append(QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded()));

    QDBusMessage call = QDBusMessage::createMethodCall(fileManagerService, fileManagerPath,
                                                       fileManagerService, QStringLiteral("ShowItems"));
    call << uris << QString();
    // Asynchronous, so a slow or hung file manager never freezes the panel.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, showItemsTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [paths](QDBusPendingCallWatcher *finished) {
                         if (finished->isError())
                             openFolders(paths);
                         finished->deleteLater();
                     });
}

QIcon NyroDesktopWorkspace::iconForFile(const QString &path) const
{
    const QFileInfo info(path);
    QIcon icon = QFileIconProvider().icon(info);
    if (icon.isNull() && qApp)
        icon = qApp->style()->standardIcon(info.isDir() ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
    return icon;
}

std::optional<QStringList> NyroDesktopWorkspace::pickFiles()
{
    QFileDialog dialog;
    dialog.setFileMode(QFileDialog::ExistingFiles);
    // The panel floats above other windows; the dialog must not open behind it.
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedFiles();
}
