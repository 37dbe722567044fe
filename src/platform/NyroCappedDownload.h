#pragma once

#include <QByteArray>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QObject;

// Loads the body behind an address with an inactivity time-out and a size cap, for covers that players
// name. A body larger than the cap is abandoned as soon as that is known, so a hostile address costs at
// most the cap in memory and traffic.
namespace NyroCappedDownload {

struct Result {
    std::optional<QByteArray> body;  // nothing on any error, time-out, abort or excess
    bool tooLarge = false;           // the body was (or announced to be) larger than the cap
};
using Done = std::function<void(Result)>;

// Calls done once, on the manager's thread, unless context is gone by then. Aborting the returned reply
// ends it without a body.
QPointer<QNetworkReply> start(QNetworkAccessManager &manager, const QUrl &url, qint64 maxBytes,
                              int timeoutMs, QObject *context, Done done);

} // namespace NyroCappedDownload
