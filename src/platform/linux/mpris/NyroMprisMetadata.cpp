/*
 * Turns the properties an MPRIS player reports into the now-playing dictionary, with the status,
 * cover address and track id beside it. shallowMap opens an outer map and leaves nested containers
 * packed, while read walks Metadata once and puts each value it wants through plain, which unpacks
 * by recursion in plainValue. Metadata has to be read before elapsed time and seekability, because
 * both depend on the duration and the second also on the track id. Nothing is remembered from one
 * reading to the next.
 */
#include "platform/linux/mpris/NyroMprisMetadata.h"

#include "platform/NyroMediaBridge.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusSignature>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString &titleKey = NyroMediaBridge::titleKey;
const QString &artistKey = NyroMediaBridge::artistKey;
const QString &albumKey = NyroMediaBridge::albumKey;
const QString &rateKey = NyroMediaBridge::rateKey;

// D-Bus allows 64 levels of nesting; a value deeper than this is no metadata worth reading.
constexpr int deepestNesting = 16;

// Each container or variant entered adds one to the depth. Object paths and signatures become
// UTF-8 byte arrays, not strings, so later type checks can still tell them from text: a
// PlaybackStatus sent as an object path is not taken for a status.
QVariant plainValue(const QVariant &value, int depth)
{
    // Depth 16 is still unpacked, depth 17 gives an invalid value. Inside a list that invalid
    // value keeps its place, so the other elements do not shift.
    if (depth > deepestNesting)
        return {};
    if (value.metaType() == QMetaType::fromType<QDBusVariant>())
        return plainValue(value.value<QDBusVariant>().variant(), depth + 1);
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return QVariant::fromValue(value.value<QDBusObjectPath>().path().toUtf8());
    if (value.metaType() == QMetaType::fromType<QDBusSignature>())
        return QVariant::fromValue(value.value<QDBusSignature>().signature().toUtf8());
    // A file descriptor has no plain form, so it is given up as an invalid value.
    if (value.metaType() == QMetaType::fromType<QDBusUnixFileDescriptor>())
        return {};
    // Lists and maps handed over as Qt values may still hold D-Bus values.
    if (value.typeId() == QMetaType::QVariantList) {
        QVariantList list = value.toList();
        for (QVariant &item : list)
            item = plainValue(item, depth + 1);
        return list;
    }
    if (value.typeId() == QMetaType::QVariantMap) {
        QVariantMap map = value.toMap();
        for (QVariant &item : map)
            item = plainValue(item, depth + 1);
        return map;
    }
    if (value.metaType() != QMetaType::fromType<QDBusArgument>())
        return value;

    // Whatever gets this far is still packed and can only be read in sequence, with each begin
    // call matched by its end call.
    const QDBusArgument argument = value.value<QDBusArgument>();
    switch (argument.currentType()) {
    case QDBusArgument::ArrayType: {
        QVariantList list;
        argument.beginArray();
        // asVariant moves the argument on by one element, so the loop ends even when plainValue
        // gives up on what it was handed.
        while (!argument.atEnd())
            list.append(plainValue(argument.asVariant(), depth + 1));
        argument.endArray();
        return list;
    }
    case QDBusArgument::StructureType: {
        // A D-Bus structure has no field names, so its fields become a list in which position
        // alone identifies them.
        QVariantList fields;
        argument.beginStructure();
        while (!argument.atEnd())
            fields.append(plainValue(argument.asVariant(), depth + 1));
        argument.endStructure();
        return fields;
    }
    case QDBusArgument::MapType: {
        QVariantMap map;
        argument.beginMap();
        while (!argument.atEnd()) {
            argument.beginMapEntry();
            // Key and value are two consecutive reads from the same entry, so the key has to be
            // taken first.
            const QVariant key = plainValue(argument.asVariant(), depth + 1);
            const QVariant entry = plainValue(argument.asVariant(), depth + 1);
            argument.endMapEntry();
            // D-Bus keys need not be text: an integer key 7 is stored under "7". When two keys
            // give the same text, the later entry replaces the earlier one.
            map.insert(key.toString(), entry);
        }
        argument.endMap();
        return map;
    }
    default:
        // Basic types and variants end up here. asVariant hands a variant over as a QDBusVariant,
        // which the recursive call then opens; a basic value comes straight back.
        return plainValue(argument.asVariant(), depth + 1);
    }
}

std::optional<double> number(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double: case QMetaType::Float:
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::UChar: case QMetaType::SChar:
        return value.toDouble();
    default:
        return std::nullopt;
    }
}

// xesam:artist is a list of names; some players send one text instead.
QVariant artistValue(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString)
        return value;
    if (value.typeId() != QMetaType::QStringList && value.typeId() != QMetaType::QVariantList)
        return value;
    QStringList names;
    // Empty and non-text entries are dropped before joining: "A", "", "B" gives "A, B". If nothing
    // is left the result is invalid, and read then leaves the artist key out.
    for (const QVariant &name : value.toList()) {
        if (name.typeId() == QMetaType::QString && !name.toString().isEmpty())
            names.append(name.toString());
    }
    if (names.isEmpty())
        return {};
    return names.join(QStringLiteral(", "));
}

// An empty QUrl is the answer for everything refused: values that are not text, other schemes, web
// addresses without a host and files on another host.
QUrl artUrl(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString)
        return {};
    const QUrl url(value.toString());
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http" || scheme == u"https") {
        if (url.host().isEmpty())
            return {};
        // Spotify has named covers on open.spotify.com, which answers 404; the image host has them.
        if (url.host() == u"open.spotify.com" && url.path().startsWith(u"/image/")) {
            // The path is kept, so /image/abc on the first host becomes /image/abc on the second,
            // over https even when the player gave http.
            QUrl image = url;
            image.setScheme(u"https"_s);
            image.setHost(u"i.scdn.co"_s);
            return image;
        }
        return url;
    }
    // A file on this machine: no host but (at most) localhost.
    if (scheme == u"file" && (url.host().isEmpty() || url.host() == u"localhost") && !url.path().isEmpty())
        return url;
    return {};
}

} // namespace

namespace NyroMprisMetadata {

QVariant plain(const QVariant &value)
{
    return plainValue(value, 0);
}

// Anything that is not a map gives an empty map, so the result can be queried without a check.
QVariantMap shallowMap(const QVariant &value)
{
    if (value.typeId() == QMetaType::QVariantMap)
        return value.toMap();
    QVariantMap map;
    if (value.metaType() != QMetaType::fromType<QDBusArgument>())
        return map;
    const QDBusArgument argument = value.value<QDBusArgument>();
    if (argument.currentType() != QDBusArgument::MapType)
        return map;
    argument.beginMap();
    while (!argument.atEnd()) {
        argument.beginMapEntry();
        const QVariant key = argument.asVariant();
        QVariant entry = argument.asVariant();
        argument.endMapEntry();
        // Just one variant wrapper comes off. A container inside it stays a QDBusArgument, which
        // is the packed form read looks for in Metadata.
        if (entry.metaType() == QMetaType::fromType<QDBusVariant>())
            entry = entry.value<QDBusVariant>().variant();
        // Keys that are not text are dropped here, whereas plainValue converts them.
        if (key.typeId() == QMetaType::QString)
            map.insert(key.toString(), entry);
    }
    argument.endMap();
    return map;
}

NyroMprisReading read(const QVariantMap &playerProperties)
{
    NyroMprisReading reading;

    // Metadata may hold thousands of entries: walk them once and keep only the four that matter.
    const QVariant metadata = playerProperties.value(QStringLiteral("Metadata"));
    // Title and album are stored whatever type they have; artist, length and track id only when
    // they pass their checks.
    auto take = [&reading](const QString &key, const QVariant &value) {
        if (key == u"xesam:title")
            reading.info.insert(titleKey, plain(value));
        else if (key == u"xesam:artist") {
            const QVariant artist = artistValue(plain(value));
            if (artist.isValid())
                reading.info.insert(artistKey, artist);
        } else if (key == u"xesam:album")
            reading.info.insert(albumKey, plain(value));
        else if (key == u"mpris:artUrl")
            reading.artUrl = artUrl(plain(value));
        else if (key == u"mpris:length") {
            // Microseconds; a track of no length or a nonsensical one has no progress to show.
            const std::optional<double> micro = number(plain(value));
            // A length of 215000000 becomes 215 seconds. When the key is left out, elapsed time
            // and seekability are left out further down as well.
            if (micro && std::isfinite(*micro) && *micro > 0)
                reading.info.insert(NyroMediaBridge::durationKey, *micro / 1e6);
        } else if (key == u"mpris:trackid") {
            const QVariant id = plain(value);
            // Only a real object path can be handed back; "NoTrack" names no track at all.
            static const QRegularExpression path(QStringLiteral("^/([A-Za-z0-9_]+(/[A-Za-z0-9_]+)*)?$"));
            // A real object path arrives as a byte array, one sent as text as a string. Other
            // types give an empty text, which the pattern refuses because it demands a leading
            // slash.
            const QString text = id.typeId() == QMetaType::QByteArray || id.typeId() == QMetaType::QString
                                     ? id.toString() : QString();
            if (path.match(text).hasMatch() && text != u"/org/mpris/MediaPlayer2/TrackList/NoTrack")
                reading.trackId = text;
        }
    };
    // Keep these keys in step with the branches of take: one missing here is skipped in a packed
    // map, though take would still receive it from a QVariantMap.
    static const QStringList wanted{u"xesam:title"_s, u"xesam:artist"_s,  u"xesam:album"_s,
                                    u"mpris:artUrl"_s, u"mpris:length"_s, u"mpris:trackid"_s};
    if (metadata.metaType() == QMetaType::fromType<QDBusArgument>()) {
        const QDBusArgument argument = metadata.value<QDBusArgument>();
        if (argument.currentType() == QDBusArgument::MapType) {
            argument.beginMap();
            while (!argument.atEnd()) {
                argument.beginMapEntry();
                const QVariant key = argument.asVariant();
                // Ending the entry early skips its value unread: the other keys cost only their name.
                if (key.typeId() == QMetaType::QString && wanted.contains(key.toString()))
                    take(key.toString(), argument.asVariant());
                argument.endMapEntry();
            }
            argument.endMap();
        }
    } else if (metadata.typeId() == QMetaType::QVariantMap) {
        // These values are unpacked into a map already, so there is no reading to save; take
        // ignores the keys it does not know.
        const QVariantMap map = metadata.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            take(it.key(), it.value());
    }

    // A missing or non-text status stays empty and therefore counts as not playing below.
    const QVariant status = plain(playerProperties.value(QStringLiteral("PlaybackStatus")));
    if (status.typeId() == QMetaType::QString)
        reading.status = status.toString();

    // Playing at the player's rate; a missing or nonsensical rate while playing means normal speed.
    double rate = 0;
    if (reading.status == u"Playing") {
        // Playing with Rate 1.5 gives 1.5 and Playing without a Rate gives 1, while Paused with
        // Rate 1 never gets here and keeps 0.
        const std::optional<double> given = number(plain(playerProperties.value(QStringLiteral("Rate"))));
        rate = given && std::isfinite(*given) ? *given : 1.0;
    }
    reading.info.insert(rateKey, rate);

    if (reading.info.contains(NyroMediaBridge::durationKey)) {
        // A Position of 61500000 becomes 61.5 seconds. A missing or negative one leaves out the
        // elapsed time but keeps the duration.
        const std::optional<double> position = number(plain(playerProperties.value(QStringLiteral("Position"))));
        if (position && std::isfinite(*position) && *position >= 0)
            reading.info.insert(NyroMediaBridge::elapsedKey, *position / 1e6);
        // SetPosition needs the track's id; without one a player cannot be moved.
        const QVariant canSeek = plain(playerProperties.value(QStringLiteral("CanSeek")));
        // A CanSeek that is missing or not a boolean counts as no.
        reading.info.insert(NyroMediaBridge::canSeekKey,
                            canSeek.typeId() == QMetaType::Bool && canSeek.toBool() && !reading.trackId.isEmpty());
    }
    return reading;
}

} // namespace NyroMprisMetadata
