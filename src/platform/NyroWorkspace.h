#pragma once

#include <QIcon>
#include <QImage>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

class QObject;

// Opening, revealing and picking files; icons; other running applications.
class NyroWorkspace {
public:
    virtual ~NyroWorkspace() = default;
    virtual bool openUrl(const QUrl &url) = 0;
    // Shows the files selected in the file manager; opens their folder when that is not possible.
    virtual void revealFiles(const QStringList &paths) = 0;
    virtual QIcon iconForFile(const QString &path) const = 0;
    // The file's icon drawn at `pixels`, looked up off the main thread where the platform can. `done`
    // runs on the main thread while `context` lives, with a null image when the caller should ask
    // iconForFile instead (here: at once).
    virtual void requestIcon(const QString &path, int pixels, QObject *context, std::function<void(const QImage &)> done)
    {
        Q_UNUSED(path)
        Q_UNUSED(pixels)
        Q_UNUSED(context)
        done(QImage());
    }
    // The icon of the desktop's icon theme under the first of `names` that the theme holds, as QIcon's
    // own lookup would find it, read off the main thread where the platform can. `done` runs on the
    // main thread while `context` lives, with a null icon when the caller should ask QIcon instead.
    virtual void requestThemeIcon(const QStringList &names, int pixels, QObject *context,
                                  std::function<void(const QIcon &)> done)
    {
        Q_UNUSED(names)
        Q_UNUSED(pixels)
        Q_UNUSED(context)
        done(QIcon());
    }
    // A picture of the file's contents, looked for (and, for images, made) off the main thread.
    // `done` runs later on the main thread while `context` lives, with a null image when there is none.
    virtual void requestThumbnail(const QString &path, QObject *context, std::function<void(const QImage &)> done)
    {
        Q_UNUSED(path)
        Q_UNUSED(context)
        Q_UNUSED(done)
    }
    // Asks the user for files; none when the dialog was cancelled.
    virtual std::optional<QStringList> pickFiles() = 0;
    // Identifiers of the running applications that the media fallback may script.
    virtual QStringList runningApplicationIds() const = 0;
};
