#pragma once

#include "platform/NyroWorkspace.h"

#include <QDBusConnection>

// The workspace of a freedesktop desktop: URLs open in the user's chosen programs, files are
// revealed by the file manager over D-Bus, icons come from the icon theme.
class NyroDesktopWorkspace : public NyroWorkspace {
public:
    static inline const QString fileManagerService = QStringLiteral("org.freedesktop.FileManager1");
    static inline const QString fileManagerPath = QStringLiteral("/org/freedesktop/FileManager1");

    // The bus on which the file manager is looked for; the session bus unless a test hands another.
    explicit NyroDesktopWorkspace(QDBusConnection bus = QDBusConnection::sessionBus());

    bool openUrl(const QUrl &url) override;
    // Asks the file manager to show the files selected; without one (or when it refuses) opens
    // their folders instead. An empty list opens the home folder, so the button always shows
    // the file manager.
    void revealFiles(const QStringList &paths) override;
    QIcon iconForFile(const QString &path) const override;
    // The type's icon found in the theme and decoded on a worker (QIcon's theme lookup is not
    // thread-safe, so the worker reads the theme itself).
    void requestIcon(const QString &path, int pixels, QObject *context, std::function<void(const QImage &)> done) override;
    // Found and decoded on a worker as requestIcon does; null when the theme has none of the names.
    void requestThemeIcon(const QStringList &names, int pixels, QObject *context,
                          std::function<void(const QIcon &)> done) override;
    std::optional<QStringList> pickFiles() override;
    void requestThumbnail(const QString &path, QObject *context, std::function<void(const QImage &)> done) override;
    // Linux has no scriptable players to look for: every player speaks MPRIS.
    QStringList runningApplicationIds() const override { return {}; }

    // The distinct folders holding the given paths, in first-seen order.
    static QStringList foldersOf(const QStringList &paths);

private:
    QDBusConnection m_bus;
    QString m_lastPickedFolder; // where the file picker opens next time
};
