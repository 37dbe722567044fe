#include "platform/linux/NyroDesktopWorkspace.h"

#include <QApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QStyle>
#include <algorithm>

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

// Takes folders as well as files. Qt's dialog, asked for existing files, goes into a folder when it is
// accepted with one selected; here the folder is chosen instead. A double click still goes into it.
class FilesAndFoldersDialog : public QFileDialog {
public:
    void accept() override
    {
        const QStringList chosen = selectedFiles();
        const bool allThere = !chosen.isEmpty()
                              && std::all_of(chosen.begin(), chosen.end(),
                                             [](const QString &path) { return QFileInfo::exists(path); });
        if (allThere && std::any_of(chosen.begin(), chosen.end(),
                                    [](const QString &path) { return QFileInfo(path).isDir(); })) {
            QDialog::accept();
            return;
        }
        QFileDialog::accept();
    }
};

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

void NyroDesktopWorkspace::revealFiles(const QStringList &paths)
{
    if (paths.isEmpty()) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QDir::homePath()));
        return;
    }
    if (!m_bus.isConnected()) {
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
    // Sent without asking first whether a file manager is there: the bus starts one it can activate
    // and answers at once with an error when there is none. Nothing here waits for the answer, so
    // neither a slow bus nor a hung file manager holds the panel; past the time-out the folders open.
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
    FilesAndFoldersDialog dialog;
    dialog.setFileMode(QFileDialog::ExistingFiles);
    // The desktops' own dialogs choose files or folders, never both at once.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The panel floats above other windows; the dialog must not open behind it.
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedFiles();
}
