/*
 * Checks NyroMprisMetadata::read(), which turns a map of player properties into a reading with two
 * parts: the cover address and the now-playing dictionary. The function is called directly with
 * hand-made maps, so no bus or event loop is involved. Track details sit in a nested "Metadata"
 * map, while status and rate are top-level properties. A refused cover address gives an empty QUrl
 * and leaves the rest of the reading intact.
 */
#include "platform/linux/mpris/NyroMprisMetadata.h"

#include <QDBusObjectPath>
#include <QDBusSignature>
#include <QDBusVariant>
#include <QTest>

using namespace Qt::StringLiterals;

// Reading a player's properties into the now-playing dictionary, for the values the bus tests cannot
// easily send: cover addresses of every kind and the rate rules.
class TestMprisMetadata : public QObject {
    Q_OBJECT

private slots:
    // Accepted are http, https and file addresses, the last with no host or with localhost, since
    // a file on another host cannot be opened as a local path. Other schemes and a path without a
    // scheme give an empty QUrl.
    void coverAddresses_data()
    {
        QTest::addColumn<QString>("artUrl");
        QTest::addColumn<QUrl>("expected");
        QTest::newRow("file") << u"file:///tmp/cover.png"_s << QUrl(u"file:///tmp/cover.png"_s);
        QTest::newRow("file on localhost") << u"file://localhost/tmp/c.png"_s << QUrl(u"file://localhost/tmp/c.png"_s);
        QTest::newRow("file on another host") << u"file://elsewhere/tmp/c.png"_s << QUrl();
        QTest::newRow("https") << u"https://example.org/c.jpg"_s << QUrl(u"https://example.org/c.jpg"_s);
        QTest::newRow("http") << u"http://127.0.0.1:8080/c.jpg"_s << QUrl(u"http://127.0.0.1:8080/c.jpg"_s);
        // Here the host is exchanged and the path with the image id kept:
        // open.spotify.com/image/<id> becomes i.scdn.co/image/<id>.
        QTest::newRow("Spotify page address") << u"https://open.spotify.com/image/ab67616d0000b273"_s
                                             << QUrl(u"https://i.scdn.co/image/ab67616d0000b273"_s);
        QTest::newRow("ftp") << u"ftp://example.org/c.jpg"_s << QUrl();
        QTest::newRow("data") << u"data:image/png;base64,AAAA"_s << QUrl();
        QTest::newRow("bare path") << u"/tmp/cover.png"_s << QUrl();
        QTest::newRow("empty") << QString() << QUrl();
    }

    void coverAddresses()
    {
        QFETCH(QString, artUrl);
        QFETCH(QUrl, expected);
        const NyroMprisReading reading = NyroMprisMetadata::read(
            {{u"Metadata"_s, QVariantMap{{u"xesam:title"_s, u"A"_s}, {u"mpris:artUrl"_s, artUrl}}}});
        QCOMPARE(reading.artUrl, expected);
        // The title must survive even in the rows whose address is refused.
        QCOMPARE(reading.info.value(u"NowPlayingInfoTitle"_s), QVariant(u"A"_s));
    }

    // The rate counts only while the status is the text "Playing"; otherwise the result is 0.0,
    // even with a rate of 1.0. A playing player without a usable rate gets 1.0, so that it still
    // counts as playing.
    void rate_data()
    {
        QTest::addColumn<QVariant>("status");
        QTest::addColumn<QVariant>("rate");
        QTest::addColumn<double>("expected");
        QTest::newRow("playing") << QVariant(u"Playing"_s) << QVariant(1.5) << 1.5;
        QTest::newRow("playing, 32-bit rate") << QVariant(u"Playing"_s) << QVariant(2) << 2.0;
        QTest::newRow("playing, no rate") << QVariant(u"Playing"_s) << QVariant() << 1.0;
        QTest::newRow("playing, rate not finite") << QVariant(u"Playing"_s) << QVariant(qQNaN()) << 1.0;
        QTest::newRow("paused") << QVariant(u"Paused"_s) << QVariant(1.0) << 0.0;
        QTest::newRow("stopped") << QVariant(u"Stopped"_s) << QVariant(1.0) << 0.0;
        QTest::newRow("status not text") << QVariant(1) << QVariant(1.0) << 0.0;
    }

    void rate()
    {
        QFETCH(QVariant, status);
        QFETCH(QVariant, rate);
        QFETCH(double, expected);
        QVariantMap properties{{u"PlaybackStatus"_s, status}};
        // An invalid QVariant in the row stands for a player that does not send Rate, so the key
        // is left out altogether.
        if (rate.isValid())
            properties.insert(u"Rate"_s, rate);
        const QVariant value = NyroMprisMetadata::read(properties).info.value(u"NowPlayingInfoPlaybackRate"_s);
        QCOMPARE(value.typeId(), QMetaType::Double);
        QCOMPARE(value.toDouble(), expected);
    }

    // D-Bus values handed over inside Qt lists and maps come out as plain values too (found by fuzzing).
    void dbusValuesInsideQtContainersComeOutPlain()
    {
        // Nested on purpose to show that the conversion goes down through lists and maps. For "k"
        // it unwraps the QDBusVariant and then turns the signature inside into the byte array "s";
        // the object path becomes "/a" in the same way.
        const QVariantList title{QVariant::fromValue(QDBusObjectPath(u"/a"_s)), QVariant::fromValue(QDBusSignature(u"as"_s)),
                                 QVariantMap{{u"k"_s, QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusSignature(u"s"_s))))}}};
        const NyroMprisReading reading = NyroMprisMetadata::read({{u"Metadata"_s, QVariantMap{{u"xesam:title"_s, title}}}});
        const QVariantList plain = reading.info.value(u"NowPlayingInfoTitle"_s).toList();
        QCOMPARE(plain, QVariantList({QByteArray("/a"), QByteArray("as"), QVariantMap{{u"k"_s, QByteArray("s")}}}));
    }
};

QTEST_MAIN(TestMprisMetadata)
#include "tst_mprismetadata.moc"
