/*
 * Packs a release into a signed envelope, and opens such an envelope to judge its release against
 * the running version. The signature covers the decoded feed bytes, not their Base64 text. Reading
 * verifies those bytes and then parses the very same ones, so version and url come from what was
 * signed. A step that fails returns early, with the outcome still Malformed unless the signature
 * step set it.
 */
#include "app/NyroUpdateFeed.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QVersionNumber>
#include <sodium.h>

namespace NyroUpdateFeed {

namespace {
// Gives nothing for a value that is absent or not a string. The abort option rejects stray
// characters, which the default decoding would skip.
std::optional<QByteArray> base64(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(value.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}
} // namespace

Release read(const QByteArray &envelope, const QByteArray &publicKey, const QString &runningVersion)
{
    Release release;
    const QJsonObject outer = QJsonDocument::fromJson(envelope).object();
    const auto signedBytes = base64(outer.value(QStringLiteral("feed")));
    const auto signature = base64(outer.value(QStringLiteral("signature")));
    if (!signedBytes || !signature)
        return release;
    // The sizes are tested before the call because it takes bare pointers for key and signature
    // and would read past a short array. A key of the wrong length therefore ends as BadSignature
    // too.
    if (sodium_init() < 0 || publicKey.size() != crypto_sign_PUBLICKEYBYTES || signature->size() != crypto_sign_BYTES
        || crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature->constData()),
                                       reinterpret_cast<const unsigned char *>(signedBytes->constData()),
                                       quint64(signedBytes->size()),
                                       reinterpret_cast<const unsigned char *>(publicKey.constData()))
               != 0) {
        release.outcome = Release::Outcome::BadSignature;
        return release;
    }

    const QJsonObject inner = QJsonDocument::fromJson(*signedBytes).object();
    const QVersionNumber offered = QVersionNumber::fromString(inner.value(QStringLiteral("version")).toString());
    const QUrl url(inner.value(QStringLiteral("url")).toString(), QUrl::StrictMode);
    // Only a web page is ever offered to open, and only over HTTPS.
    if (offered.isNull() || !url.isValid() || url.scheme() != u"https" || url.host().isEmpty())
        return release;
    // Written back from the parsed number, so a suffix is dropped: "0.3.0-beta" becomes "0.3.0".
    release.version = offered.toString();
    release.url = url;
    // Segments compare as numbers, so 0.10.0 is Newer than 0.9.0. An equal or older release is
    // Current.
    release.outcome = offered > QVersionNumber::fromString(runningVersion) ? Release::Outcome::Newer
                                                                          : Release::Outcome::Current;
    return release;
}

// Signs the bytes exactly as given, without checking that they form a release; a secret key of the
// wrong length gives an empty array.
QByteArray sign(const QByteArray &releaseJson, const QByteArray &secretKey)
{
    if (sodium_init() < 0 || secretKey.size() != crypto_sign_SECRETKEYBYTES)
        return {};
    QByteArray signature(crypto_sign_BYTES, Qt::Uninitialized);
    crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char *>(releaseJson.constData()), quint64(releaseJson.size()),
                         reinterpret_cast<const unsigned char *>(secretKey.constData()));
    return QJsonDocument(QJsonObject{{QStringLiteral("feed"), QString::fromLatin1(releaseJson.toBase64())},
                                     {QStringLiteral("signature"), QString::fromLatin1(signature.toBase64())}})
        .toJson(QJsonDocument::Compact);
}

} // namespace NyroUpdateFeed
