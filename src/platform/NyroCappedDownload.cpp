#include "platform/NyroCappedDownload.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace NyroCappedDownload {

QPointer<QNetworkReply> start(QNetworkAccessManager &manager, const QUrl &url, qint64 maxBytes,
                              int timeoutMs, QObject *context, Done done)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    QNetworkReply *reply = manager.get(request);

    // Set before abort(), read in finished: an abandoned body must not count as a success.
    auto tooLarge = std::make_shared<bool>(false);
    auto refuse = [reply, tooLarge] {
        *tooLarge = true;
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, maxBytes, refuse] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxBytes)
            refuse();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [maxBytes, refuse](qint64 received, qint64 total) {
                         if (received > maxBytes || total > maxBytes)
                             refuse();
                     });
    // Set as the context's destruction begins: that aborts the reply, and the abort's finished() must not
    // call back into an object that is half destroyed (its connections are cut only after destroyed()).
    auto contextGone = std::make_shared<bool>(false);
    QObject::connect(reply, &QNetworkReply::finished, context,
                     [reply, tooLarge, contextGone, done = std::move(done)] {
                         if (*contextGone)
                             return;
                         if (*tooLarge || reply->error() != QNetworkReply::NoError)
                             done({std::nullopt, *tooLarge});
                         else
                             done({reply->readAll(), false});
                     });
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    // Once the context is gone nobody wants the body.
    QObject::connect(context, &QObject::destroyed, reply, [reply, contextGone] {
        *contextGone = true;
        reply->abort();
    });
    return reply;
}

} // namespace NyroCappedDownload
