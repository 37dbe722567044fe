// The capped download on Qt Network, built into libnyro-network.so and loaded at the first download
// (platform/NyroCappedDownload).
#include "platform/NyroCappedDownload.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <memory>

namespace {
// One manager for every download, kept until the application object goes.
QNetworkAccessManager &manager()
{
    static QPointer<QNetworkAccessManager> shared;
    if (!shared) {
        shared = new QNetworkAccessManager(QCoreApplication::instance());
        // Never follow a redirect from HTTPS to plain HTTP.
        shared->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }
    return *shared;
}
} // namespace

extern "C" __attribute__((visibility("default"))) QObject *
nyroCappedDownloadStart(const QUrl &url, qint64 maxBytes, int timeoutMs, QObject *context, NyroCappedDownload::Done *doneIn)
{
    using NyroCappedDownload::Result;
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    QNetworkReply *reply = manager().get(request);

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
                     [reply, tooLarge, contextGone, done = std::move(*doneIn)] {
                         if (*contextGone)
                             return;
                         if (*tooLarge || reply->error() != QNetworkReply::NoError)
                             done(Result{std::nullopt, *tooLarge});
                         else
                             done(Result{reply->readAll(), false});
                     });
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    // Once the context is gone nobody wants the body.
    QObject::connect(context, &QObject::destroyed, reply, [reply, contextGone] {
        *contextGone = true;
        reply->abort();
    });
    return reply;
}
