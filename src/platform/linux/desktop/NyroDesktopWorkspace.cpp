#include "platform/linux/desktop/NyroDesktopWorkspace.h"

#include "platform/NyroLocalFile.h"
#include "platform/NyroWorkPool.h"
#include "platform/linux/desktop/NyroIconTheme.h"
#include "platform/linux/desktop/NyroThumbnails.h"

#include <QApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPointer>
#include <QStandardPaths>
#include <QStyle>
#include <QThreadPool>
#include <algorithm>

namespace {
// Starting a file manager by bus activation can take seconds; past this the folders open instead.
constexpr int showItemsTimeoutMs = 10000;

void openFolders(const QStringList &paths)
{
    for (const QString &folder : NyroDesktopWorkspace::foldersOf(paths)) {
        if (NyroLocalFile::isDir(folder))
            QDesktopServices::openUrl(NyroLocalFile::url(folder));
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
    // spaces and non-ASCII bytes percent-encoded; bytes of names that are not UTF-8 go as they are.
    QStringList uris;
    uris.reserve(paths.size());
    for (const QString &path : paths)
        uris.append(QString::fromLatin1(NyroLocalFile::url(path).toEncoded()));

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

namespace {
// Without a desktop to name a theme, Adwaita stands in. Main thread only, as QIcon's theme settings are.
void chooseIconTheme()
{
    if (!QIcon::themeName().isEmpty() && QIcon::themeName() != QLatin1String("hicolor"))
        return;
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString &dir : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                                        QStandardPaths::LocateDirectory)) {
        if (!paths.contains(dir))
            paths.append(dir);
    }
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(QStringLiteral("Adwaita"));
}

QMimeType typeOf(const QString &path)
{
    // QMimeDatabase may be used from any thread.
    return NyroLocalFile::isDir(path) ? QMimeDatabase().mimeTypeForName(QStringLiteral("inode/directory"))
                                      : QMimeDatabase().mimeTypeForFile(QFileInfo(path));
}
} // namespace

void NyroDesktopWorkspace::requestIcon(const QString &path, int pixels, QObject *context,
                                       std::function<void(const QImage &)> done)
{
    chooseIconTheme();
    QPointer<QObject> guard(context);
    NyroWorkPool::instance()->start([path, pixels, theme = QIcon::themeName(), searchPaths = QIcon::themeSearchPaths(),
                                          guard, done = std::move(done)] {
        const QMimeType type = typeOf(path);
        const QString file = NyroIconTheme::find({type.iconName(), type.genericIconName()}, pixels, theme, searchPaths,
                                                 NyroIconTheme::fileContexts);
        const QImage image = file.isEmpty() ? QImage() : NyroIconTheme::load(file, pixels);
        QMetaObject::invokeMethod(
            qApp, [guard, done, image] { if (guard) done(image); }, Qt::QueuedConnection);
    });
}

void NyroDesktopWorkspace::requestThemeIcon(const QStringList &names, int pixels, QObject *context,
                                            std::function<void(const QIcon &)> done)
{
    chooseIconTheme();
    QPointer<QObject> guard(context);
    NyroWorkPool::instance()->start([names, pixels, theme = QIcon::themeName(), searchPaths = QIcon::themeSearchPaths(),
                                          guard, done = std::move(done)] {
        const QString file = NyroIconTheme::find(names, pixels, theme, searchPaths);
        // A picture is kept at its own size for QIcon to scale, as a themed QIcon does; a drawing is
        // drawn at the size asked for.
        const QImage image = file.isEmpty() ? QImage()
                                            : NyroIconTheme::load(file, file.endsWith(QLatin1String(".svg")) ? pixels : 0);
        QMetaObject::invokeMethod(
            qApp, [guard, done, image] {
                if (guard)
                    done(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
            },
            Qt::QueuedConnection);
    });
}

QIcon NyroDesktopWorkspace::iconForFile(const QString &path) const
{
    const QFileInfo info(path);
    // The file type's own icon from the icon theme, its kind's (document, image, archive) where the
    // theme has no icon for the type itself.
    chooseIconTheme();
    const bool dir = NyroLocalFile::isDir(path);
    const QMimeType type = typeOf(path);
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    if (icon.isNull())
        icon = QFileIconProvider().icon(info);
    if (icon.isNull() && qApp)
        icon = qApp->style()->standardIcon(dir ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
    return icon;
}

namespace {
constexpr int pickerWidth = 860;
constexpr int pickerHeight = 520;
} // namespace

void NyroDesktopWorkspace::requestThumbnail(const QString &path, QObject *context,
                                            std::function<void(const QImage &)> done)
{
    QPointer<QObject> guard(context);
    NyroWorkPool::instance()->start([path, guard, done = std::move(done)] {
        const QImage image = NyroThumbnails::find(path);
        QMetaObject::invokeMethod(
            qApp, [guard, done, image] { if (guard) done(image); }, Qt::QueuedConnection);
    });
}

std::optional<QStringList> NyroDesktopWorkspace::pickFiles()
{
    FilesAndFoldersDialog dialog;
    dialog.setFileMode(QFileDialog::ExistingFiles);
    // The desktops' own dialogs choose files or folders, never both at once.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The panel floats above other windows; the dialog must not open behind it.
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    // Where the person last picked from, else their home, never the folder Nyro was started in.
    const bool known = !m_lastPickedFolder.isEmpty() && QFileInfo(m_lastPickedFolder).isDir();
    dialog.setDirectory(known ? m_lastPickedFolder : QDir::homePath());
    // Room for the name, size, type and date columns without eliding "114 bytes" to "114...tes".
    dialog.resize(dialog.sizeHint().expandedTo(QSize(pickerWidth, pickerHeight)));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    m_lastPickedFolder = dialog.directory().absolutePath();
    return dialog.selectedFiles();
}
