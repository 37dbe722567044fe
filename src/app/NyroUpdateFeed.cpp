/*
 * Checks a signed release announcement and decides whether it offers something newer than the
 * running version. The envelope is JSON with two base64 texts, the announcement's bytes and a
 * detached signature over them; sign() writes it and read() takes it apart. read() verifies the
 * signature before it parses the announcement, then checks the fields, and uses compareVersions()
 * and the issue date to settle the outcome. Nothing is remembered here: the newest date seen so
 * far comes from the caller.
 */
#include "app/NyroUpdateFeed.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <sodium.h>

namespace NyroUpdateFeed {

namespace {
std::optional<QByteArray> base64(const QJsonValue &value)
{
    // A missing key arrives as an undefined value and fails here too.
    if (!value.isString())
        return std::nullopt;
    // Decoding stops at the first illegal character instead of skipping it, so damaged text is
    // refused as a whole.
    const auto decoded = QByteArray::fromBase64Encoding(value.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}
// The numbers between the dots without trailing zeros, and the dot-separated parts after the
// hyphen. An empty preRelease marks a final release.
struct Version {
    QList<qulonglong> release;
    QStringList preRelease;
};

std::optional<Version> parseVersion(const QString &text)
{
    // At most 18 digits per number, so each fits a qulonglong and the conversion below cannot
    // overflow. Build metadata after "+" is accepted but not captured, so "1.2+7" and "1.2"
    // compare as equal.
    static const QRegularExpression grammar(QStringLiteral(
        R"(^(\d{1,18}(?:\.\d{1,18})*)(?:-([0-9A-Za-z-]+(?:\.[0-9A-Za-z-]+)*))?(?:\+[0-9A-Za-z-]+(?:\.[0-9A-Za-z-]+)*)?$)"));
    const QRegularExpressionMatch match = grammar.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    Version version;
    for (const QString &part : match.captured(1).split(u'.'))
        version.release.append(part.toULongLong());
    // "1.2.0" becomes 1, 2; the first number stays, so "0.0" becomes 0 and not an empty list.
    while (version.release.size() > 1 && version.release.last() == 0)
        version.release.removeLast();
    // Splitting an empty text would give a list with one empty part, and a final release would
    // then pass for a pre-release.
    if (match.hasCaptured(2))
        version.preRelease = match.captured(2).split(u'.');
    return version;
}

int comparePreReleasePart(const QString &a, const QString &b)
{
    // Two numbers compare by value, so "beta.2" comes before "beta.10", where a text comparison
    // would turn them round.
    bool aNumber = false, bNumber = false;
    const qulonglong x = a.toULongLong(&aNumber), y = b.toULongLong(&bNumber);
    if (aNumber && bNumber)
        return x < y ? -1 : x > y ? 1 : 0;
    if (aNumber != bNumber)
        return aNumber ? -1 : 1; // numbers before words
    return a.compare(b);
}
} // namespace

std::optional<int> compareVersions(const QString &a, const QString &b)
{
    const std::optional<Version> x = parseVersion(a), y = parseVersion(b);
    if (!x || !y)
        return std::nullopt;
    // The shorter list is filled up with zeros: "1.2" against "1.2.1" compares 0 with 1 at the
    // third place and gives -1.
    for (qsizetype i = 0; i < std::max(x->release.size(), y->release.size()); ++i) {
        const qulonglong p = x->release.value(i, 0), q = y->release.value(i, 0);
        if (p != q)
            return p < q ? -1 : 1;
    }
    // For "1.2" against "1.2-beta" this is 1 - 0 = 1; two final releases give 0.
    if (x->preRelease.isEmpty() || y->preRelease.isEmpty())
        return int(x->preRelease.isEmpty()) - int(y->preRelease.isEmpty()); // the release after its pre-releases
    for (qsizetype i = 0; i < std::min(x->preRelease.size(), y->preRelease.size()); ++i) {
        if (const int order = comparePreReleasePart(x->preRelease[i], y->preRelease[i]))
            return order < 0 ? -1 : 1;
    }
    // All shared parts are equal, so the longer list is the later one: "1.0-beta" comes before
    // "1.0-beta.1".
    return x->preRelease.size() < y->preRelease.size() ? -1 : x->preRelease.size() > y->preRelease.size() ? 1 : 0;
}

Release read(const QByteArray &envelope, const QByteArray &publicKey, const QString &runningVersion,
             const std::optional<QDateTime> &newestSeen)
{
    Release release;
    // Broken JSON yields an empty object, so both lookups fail and the release goes back with its
    // initial outcome.
    const QJsonObject outer = QJsonDocument::fromJson(envelope).object();
    const auto signedBytes = base64(outer.value(QStringLiteral("feed")));
    const auto signature = base64(outer.value(QStringLiteral("signature")));
    if (!signedBytes || !signature)
        return release;
    // The sizes must be checked before the call: libsodium reads a fixed number of bytes from the
    // key and the signature, and a shorter array would be read past its end. A failed
    // sodium_init() or a key of the wrong size is also reported as BadSignature.
    if (sodium_init() < 0 || publicKey.size() != crypto_sign_PUBLICKEYBYTES || signature->size() != crypto_sign_BYTES
        || crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature->constData()),
                                       reinterpret_cast<const unsigned char *>(signedBytes->constData()),
                                       quint64(signedBytes->size()),
                                       reinterpret_cast<const unsigned char *>(publicKey.constData()))
               != 0) {
        release.outcome = Release::Outcome::BadSignature;
        return release;
    }

    // Parsed from the very bytes the signature covers.
    const QJsonObject inner = QJsonDocument::fromJson(*signedBytes).object();
    const QString offered = inner.value(QStringLiteral("version")).toString();
    const std::optional<int> order = compareVersions(offered, runningVersion);
    const QUrl url(inner.value(QStringLiteral("url")).toString(), QUrl::StrictMode);
    // A date with its offset, so that "older" means the same everywhere.
    const QString issuedText = inner.value(QStringLiteral("issued")).toString();
    const QDateTime issued = QDateTime::fromString(issuedText, Qt::ISODate);
    // In yyyy-MM-ddTHH:mm:ss-05:00 the date's own hyphens stand at 4 and 7 and the offset's at 19,
    // so only a hyphen after position 10 counts as an offset. Without one, Qt would read the time
    // as local.
    const bool zoned = issuedText.endsWith(u'Z') || issuedText.contains(u'+') || issuedText.lastIndexOf(u'-') > 10;
    // Only a web page is ever offered to open, and only over HTTPS.
    if (!order || !url.isValid() || url.scheme() != u"https" || url.host().isEmpty() || !issued.isValid() || !zoned)
        return release;
    release.version = offered;
    release.url = url;
    release.issued = issued;
    // This comes before the version order, so an older announcement is Replayed even if its
    // version is higher. An equal date passes, which lets the same announcement be read again.
    if (newestSeen && issued < *newestSeen)
        release.outcome = Release::Outcome::Replayed;
    else
        release.outcome = *order > 0 ? Release::Outcome::Newer : Release::Outcome::Current;
    return release;
}

// Signs the bytes as given, without looking at their content, and returns an empty array when
// libsodium or the key size fails. Base64 carries those bytes unchanged, so spacing and key order
// in releaseJson cannot upset the check in read().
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
