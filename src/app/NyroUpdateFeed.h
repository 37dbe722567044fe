#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// The signed update feed: an envelope {"feed": "<Base64 of the release JSON>", "signature": "<Base64 of
// its Ed25519 signature>"}, where the release JSON is {"version": "0.2.0", "url": "https://…"}; the url is
// the page where the release can be had. Nothing in the feed is ever downloaded or run.
namespace NyroUpdateFeed {

struct Release {
    enum class Outcome { Newer, Current, BadSignature, Malformed };
    Outcome outcome = Outcome::Malformed;
    QString version;
    QUrl url;
};

// Verifies the envelope's signature with the 32-byte public key, then compares the release with the
// running version. Anything unsigned is never looked at beyond the envelope.
Release read(const QByteArray &envelope, const QByteArray &publicKey, const QString &runningVersion);

// The envelope for a release, signed with a 64-byte Ed25519 secret key; for whoever publishes the feed.
QByteArray sign(const QByteArray &releaseJson, const QByteArray &secretKey);

} // namespace NyroUpdateFeed
