#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>
#include <optional>

// The signed update feed: an envelope {"feed": "<Base64 of the release JSON>", "signature": "<Base64 of
// its Ed25519 signature>"}, where the release JSON is {"version": "0.2.0", "url": "https://…",
// "issued": "2027-01-04T12:00:00Z"}; the url is the page where the release can be had, and issued is when
// the feed was signed, so that an old feed served again is recognised. Nothing in the feed is ever
// downloaded or run.
namespace NyroUpdateFeed {

struct Release {
    // Replayed: genuine, but issued before a feed already seen.
    enum class Outcome { Newer, Current, Replayed, BadSignature, Malformed };
    Outcome outcome = Outcome::Malformed;
    QString version;
    QUrl url;
    QDateTime issued;
};

// Verifies the envelope's signature with the 32-byte public key, then compares the release with the
// running version and its issue date with the newest one seen so far. Anything unsigned is never looked
// at beyond the envelope; a signed release without a valid issue date is not read either.
Release read(const QByteArray &envelope, const QByteArray &publicKey, const QString &runningVersion,
             const std::optional<QDateTime> &newestSeen = std::nullopt);

// Versions as "1.2.3", any number of parts, with an optional pre-release ("-rc.1") and build ("+abc"):
// trailing zero parts do not count (0.1.0.0 is 0.1.0), a pre-release comes before its release, and
// pre-release parts compare as numbers where both are numbers (rc.2 before rc.10). Negative, zero or
// positive as a is older, the same or newer than b; none when either is not a version.
std::optional<int> compareVersions(const QString &a, const QString &b);

// The envelope for a release, signed with a 64-byte Ed25519 secret key; for whoever publishes the feed.
QByteArray sign(const QByteArray &releaseJson, const QByteArray &secretKey);

} // namespace NyroUpdateFeed
