// A player's org.mpris.MediaPlayer2.Player properties, of any D-Bus type and nesting, read into the
// now-playing values: as Qt values, and as they arrive over a real D-Bus connection (a peer connection
// inside this process, so that the reader sees the same demarshalling arguments a player's reply
// gives). Whatever arrives, the reading holds plain Qt values only, a finite rate and a cover address
// that is a file, http or https or nothing.
#include "platform/NyroMediaBridge.h"
#include "platform/linux/mpris/NyroMprisMetadata.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusServer>
#include <QDBusSignature>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

using namespace Qt::StringLiterals;

// Reads values out of the fuzz bytes; once they are used up every read gives zeros.
class Bytes {
public:
    Bytes(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}

    uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    bool empty() const { return m_at >= m_size; }

    template <typename T>
    T number()
    {
        T value{};
        unsigned char raw[sizeof(T)] = {};
        for (unsigned char &b : raw)
            b = byte();
        std::memcpy(&value, raw, sizeof(T));
        return value;
    }

    // Up to 32 bytes as UTF-8 (undecodable ones become replacement characters), or a text players
    // really send, picked by the first byte.
    QString text()
    {
        static const QStringList known{
            u"Playing"_s, u"Paused"_s, u"Stopped"_s, u"xesam:title"_s, u"xesam:artist"_s, u"xesam:album"_s,
            u"mpris:artUrl"_s, u"file:///tmp/cover.png"_s, u"https://open.spotify.com/image/ab67616d"_s,
            u"http://127.0.0.1/c.jpg"_s, u"file://elsewhere/c.png"_s, u"data:image/png;base64,AAAA"_s, u""_s};
        const uint8_t first = byte();
        if (first < known.size() * 4)
            return known.at(first % known.size());
        const int length = byte() % 33;
        QByteArray utf8;
        for (int i = 0; i < length && !empty(); ++i) {
            // D-Bus texts hold no NUL.
            const char c = char(byte());
            utf8.append(c == '\0' ? '?' : c);
        }
        return QString::fromUtf8(utf8);
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_at = 0;
};

// Deep enough to pass the reader's own nesting cut, well inside what D-Bus carries.
constexpr int deepest = 20;

QVariant value(Bytes &bytes, int depth, bool onBus);

QVariantMap dictionary(Bytes &bytes, int depth, bool onBus)
{
    QVariantMap map;
    const int count = bytes.byte() % 6;
    for (int i = 0; i < count && !bytes.empty(); ++i) {
        // One statement each: the order the bytes are read in must not depend on the compiler.
        const QString key = bytes.text();
        map.insert(key, value(bytes, depth + 1, onBus));
    }
    return map;
}

// onBus: structures and maps with other keys than texts as D-Bus writes them; otherwise as the plain
// lists and maps a reader gets from Qt code, which never hands over a D-Bus value being written.
QVariant value(Bytes &bytes, int depth, bool onBus)
{
    const int kind = depth >= deepest ? bytes.byte() % 13 : bytes.byte() % 19;
    switch (kind) {
    case 0: return bool(bytes.byte() & 1);
    case 1: return QVariant::fromValue(bytes.number<uchar>());
    case 2: return QVariant::fromValue(bytes.number<short>());
    case 3: return QVariant::fromValue(bytes.number<ushort>());
    case 4: return bytes.number<int>();
    case 5: return bytes.number<uint>();
    case 6: return bytes.number<qlonglong>();
    case 7: return bytes.number<qulonglong>();
    case 8: return bytes.number<double>(); // NaN and infinities included
    case 9: return bytes.text();
    case 10: {
        static const QStringList paths{u"/"_s, u"/org/mpris/MediaPlayer2/Track/1"_s, u"/a/b_c/D9"_s};
        return QVariant::fromValue(QDBusObjectPath(paths.at(bytes.byte() % paths.size())));
    }
    case 11: {
        static const QStringList signatures{u"s"_s, u"as"_s, u"a{sv}"_s, u"(ii)"_s, u"v"_s, u"x"_s};
        return QVariant::fromValue(QDBusSignature(signatures.at(bytes.byte() % signatures.size())));
    }
    case 12: {
        QByteArray raw;
        const int length = bytes.byte() % 17;
        for (int i = 0; i < length; ++i)
            raw.append(char(bytes.byte()));
        return raw;
    }
    case 13: {
        QStringList list;
        const int count = bytes.byte() % 5;
        for (int i = 0; i < count && !bytes.empty(); ++i)
            list << bytes.text();
        return list;
    }
    case 14: {
        QVariantList list;
        const int count = bytes.byte() % 5;
        for (int i = 0; i < count && !bytes.empty(); ++i)
            list << value(bytes, depth + 1, onBus);
        return list;
    }
    case 15: return dictionary(bytes, depth, onBus);
    case 16: return QVariant::fromValue(QDBusVariant(value(bytes, depth + 1, onBus)));
    case 17: {
        // A structure (isv), as some players put in their metadata.
        const int number = bytes.number<int>();
        const QString text = bytes.text();
        const QVariant inner = value(bytes, depth + 1, onBus);
        if (!onBus)
            return QVariantList{number, text, inner};
        QDBusArgument argument;
        argument.beginStructure();
        argument << number << text << QDBusVariant(inner);
        argument.endStructure();
        return QVariant::fromValue(argument);
    }
    default: {
        // A map whose keys are not texts: a{is}.
        QDBusArgument argument;
        QVariantMap plain;
        argument.beginMap(QMetaType::fromType<int>(), QMetaType::fromType<QString>());
        const int count = bytes.byte() % 4;
        for (int i = 0; i < count; ++i) {
            argument.beginMapEntry();
            const int key = bytes.number<int>();
            const QString text = bytes.text();
            argument << key << text;
            plain.insert(QString::number(key), text);
            argument.endMapEntry();
        }
        argument.endMap();
        return onBus ? QVariant::fromValue(argument) : QVariant(plain);
    }
    }
}

bool isPlain(const QVariant &v)
{
    const QMetaType type = v.metaType();
    if (type == QMetaType::fromType<QDBusArgument>() || type == QMetaType::fromType<QDBusVariant>()
        || type == QMetaType::fromType<QDBusObjectPath>() || type == QMetaType::fromType<QDBusSignature>()
        || type == QMetaType::fromType<QDBusUnixFileDescriptor>())
        return false;
    if (v.typeId() == QMetaType::QVariantList) {
        for (const QVariant &item : v.toList()) {
            if (!isPlain(item))
                return false;
        }
    }
    if (v.typeId() == QMetaType::QVariantMap) {
        for (const QVariant &item : v.toMap()) {
            if (!isPlain(item))
                return false;
        }
    }
    return true;
}

void check(const NyroMprisReading &reading)
{
    for (const QVariant &v : reading.info) {
        if (!isPlain(v))
            __builtin_trap();
    }
    const QVariant rate = reading.info.value(NyroMediaBridge::rateKey);
    if (rate.typeId() != QMetaType::Double || !std::isfinite(rate.toDouble()))
        __builtin_trap();
    const QString scheme = reading.artUrl.scheme();
    if (!reading.artUrl.isEmpty() && scheme != u"file" && scheme != u"http" && scheme != u"https")
        __builtin_trap();
    if (reading.status.isEmpty() && reading.info.value(NyroMediaBridge::rateKey).toDouble() != 0)
        __builtin_trap();
}

// The receiving end: reads every call's first argument as a player's properties.
class Player : public QDBusVirtualObject {
public:
    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &) override
    {
        const QVariant properties = message.arguments().value(0);
        check(NyroMprisMetadata::read(NyroMprisMetadata::shallowMap(properties)));
        if (!isPlain(NyroMprisMetadata::plain(properties)))
            __builtin_trap();
        ++received;
        return true;
    }
    int received = 0;
};

struct Bus {
    QDBusServer server{u"unix:tmpdir=/tmp"_s};
    Player player;
    std::unique_ptr<QDBusConnection> client;
    bool ready = false;

    Bus()
    {
        QObject::connect(&server, &QDBusServer::newConnection, &server, [this](const QDBusConnection &peer) {
            QDBusConnection(peer).registerVirtualObject(u"/fuzz"_s, &player);
            ready = true;
        });
        server.setAnonymousAuthenticationAllowed(true);
        client = std::make_unique<QDBusConnection>(QDBusConnection::connectToPeer(server.address(), u"fuzz"_s));
        const QDeadlineTimer deadline(5000);
        while (!ready && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
};

QVariantMap properties(const uint8_t *data, size_t size, bool onBus)
{
    Bytes bytes(data, size);
    QVariantMap properties;
    static const QStringList names{u"Metadata"_s, u"PlaybackStatus"_s, u"Rate"_s, u"Position"_s, u"Volume"_s};
    const int count = bytes.byte() % 5 + 1;
    for (int i = 0; i < count && !bytes.empty(); ++i) {
        const uint8_t pick = bytes.byte();
        const QString name = names.at(pick % names.size());
        // Metadata is mostly a dictionary with the well-known keys, sometimes anything at all.
        const QVariant entry =
            name == u"Metadata" && pick < 200 ? QVariant(dictionary(bytes, 1, onBus)) : value(bytes, 1, onBus);
        properties.insert(name, entry);
    }
    return properties;
}

QCoreApplication &application()
{
    static int argc = 1;
    static char name[] = "fuzz_nowplaying";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    application();
    static Bus bus;

    // As Qt values, the form a test or another bridge hands over.
    check(NyroMprisMetadata::read(properties(data, size, false)));

    // As a player's reply carries them.
    if (!bus.ready || !bus.client->isConnected())
        return 0;
    QDBusMessage call = QDBusMessage::createMethodCall(QString(), u"/fuzz"_s, u"org.nyro.Fuzz"_s, u"Read"_s);
    call << properties(data, size, true);
    const int before = bus.player.received;
    if (!bus.client->send(call))
        return 0; // not a message D-Bus can carry
    const QDeadlineTimer deadline(5000);
    while (bus.player.received == before && bus.client->isConnected() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return 0;
}
