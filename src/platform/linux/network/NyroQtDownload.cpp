// The capped download on Qt Network, built into libnyro-network.so and loaded at the first download
// (platform/NyroCappedDownload).
#include "platform/NyroCappedDownload.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <memory>

namespace {
// What Qt may hold of a body before it is read here: beyond it Qt stops reading from the network, so
// a sender can push no faster than the cap below is checked.
constexpr qint64 readBufferBytes = 64 * 1024;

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
    reply->setReadBufferSize(readBufferBytes);
    // A sender that is never idle for long (a byte a second) passes the idle time-out; the whole
    // transfer has a deadline too.
    QTimer::singleShot(qint64(timeoutMs) * NyroCappedDownload::deadlineFactor, reply, [reply] { reply->abort(); });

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
    // Taken as it comes, so that what is held never passes the cap by more than one buffer.
    auto body = std::make_shared<QByteArray>();
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, body, maxBytes, tooLarge, refuse] {
        if (*tooLarge)
            return;
        body->append(reply->readAll());
        if (body->size() > maxBytes) {
            body->clear();
            refuse();
        }
    });
    // Set as the context's destruction begins: that aborts the reply, and the abort's finished() must not
    // call back into an object that is half destroyed (its connections are cut only after destroyed()).
    auto contextGone = std::make_shared<bool>(false);
    QObject::connect(reply, &QNetworkReply::finished, context,
                     [reply, body, maxBytes, tooLarge, contextGone, done = std::move(*doneIn)] {
                         if (*contextGone)
                             return;
                         if (!*tooLarge && reply->error() == QNetworkReply::NoError) {
                             body->append(reply->readAll());
                             *tooLarge = body->size() > maxBytes;
                         }
                         if (*tooLarge || reply->error() != QNetworkReply::NoError)
                             done(Result{std::nullopt, *tooLarge});
                         else
                             done(Result{std::move(*body), false});
                     });
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    // Once the context is gone nobody wants the body.
    QObject::connect(context, &QObject::destroyed, reply, [reply, contextGone] {
        *contextGone = true;
        reply->abort();
    });
    return reply;
}
