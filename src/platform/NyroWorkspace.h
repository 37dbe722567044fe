#pragma once

#include <QIcon>
#include <QStringList>
#include <QUrl>
#include <optional>

// Opening, revealing and picking files; icons; other running applications.
class NyroWorkspace {
public:
    virtual ~NyroWorkspace() = default;
    virtual bool openUrl(const QUrl &url) = 0;
    // Shows the files selected in the file manager; opens their folder when that is not possible.
    virtual void revealFiles(const QStringList &paths) = 0;
    virtual QIcon iconForFile(const QString &path) const = 0;
    // Asks the user for files; none when the dialog was cancelled.
    virtual std::optional<QStringList> pickFiles() = 0;
    // Identifiers of the running applications that the media fallback may script.
    virtual QStringList runningApplicationIds() const = 0;
};
