#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

// One reading of a player's org.mpris.MediaPlayer2.Player properties, turned into the now-playing
// dictionary. Values of unexpected types are passed on as plain Qt values (never D-Bus types), so the
// reader's own rules decide what they mean.
struct NyroMprisReading {
    QVariantMap info;  // the dictionary, without the cover bytes
    QString status;    // PlaybackStatus, empty when missing or not text
    QUrl artUrl;       // a file, http or https address, otherwise empty
    QString trackId;   // mpris:trackid, what SetPosition names the track by; empty when missing
};

namespace NyroMprisMetadata {

NyroMprisReading read(const QVariantMap &playerProperties);
// The entries of a D-Bus a{sv} (or a QVariantMap), each value out of its variant but nested containers
// left packed, so that a large Metadata map costs nothing until it is read.
QVariantMap shallowMap(const QVariant &value);
// A D-Bus value with nested arrays, maps, structures and variants unpacked into Qt lists and maps.
QVariant plain(const QVariant &value);

} // namespace NyroMprisMetadata
