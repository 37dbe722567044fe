#pragma once

#include "platform/NyroWorkspace.h"

#include <QIcon>
#include <QList>
#include <QStringList>
#include <QUrl>
#include <optional>

// A workspace that only records what it was asked, for the calls whose effect lies outside this
// process (a program opening a URL, a file manager window). pickResult plays the user's answer
// to the open dialog: none is "cancelled".
class RecordingWorkspace : public NyroWorkspace {
public:
    QList<QUrl> openedUrls;
    QList<QStringList> revealed;
    std::optional<QStringList> pickResult;
    int pickCount = 0;
    QStringList runningIds;

    bool openUrl(const QUrl &url) override
    {
        openedUrls.append(url);
        return true;
    }
    void revealFiles(const QStringList &paths) override { revealed.append(paths); }
    QIcon iconForFile(const QString &) const override { return {}; }
    std::optional<QStringList> pickFiles() override
    {
        ++pickCount;
        return pickResult;
    }
    QStringList runningApplicationIds() const override { return runningIds; }
};
