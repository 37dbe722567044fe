// A small MPRIS player for the media tests, steered line by line on standard input:
//   status Playing|Paused|Stopped   rate <number>|none|text   meta <JSON object>   bulk <count>
//   position <microseconds>   canseek true|false
//   silent (stop answering calls; signals still go out)       quit
// Each command is answered with "ack" on standard output; each transport call the player receives is
// printed as "call <Method>" ("call SetPosition <track id> <microseconds>"). JSON arrays of texts become
// D-Bus string lists (as), other arrays av; "mpris:trackid" becomes an object path.
//   nyro_mpris_player --name <suffix> [--also <suffix>] [--identity <text>]

#include <QCoreApplication>
#include <QCommandLineParser>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QTextStream>

#include <unistd.h>

namespace {

// Runs a media player on the session bus whose state is two property maps, one for each MPRIS
// interface it describes. Lines on standard input go to command(), which edits the player map and
// announces most changes as PropertiesChanged signals. Calls from the bus go to handleMessage(),
// which answers reads from the same maps and lets some transport calls change them. Both run from
// main()'s event loop, so the maps need no lock.
const QString objectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString rootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// Qt::endl flushes, so a test reading through a pipe sees the line at once.
void say(const QString &line)
{
    QTextStream out(stdout);
    out << line << Qt::endl;
}

// The Qt type chosen here decides the D-Bus type sent: QStringList goes out as "as", QVariantList
// as "av", QVariantMap as "a{sv}". Nested values are converted by recursion.
QVariant fromJson(const QJsonValue &value)
{
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        // An empty array holds no text to judge by and becomes an empty av, as does a mixed one
        // such as ["a", 1] with its two items.
        bool allText = !array.isEmpty();
        for (const QJsonValue &item : array)
            allText = allText && item.isString();
        if (allText) {
            QStringList texts;
            for (const QJsonValue &item : array)
                texts.append(item.toString());
            return texts;
        }
        QVariantList list;
        for (const QJsonValue &item : array)
            list.append(fromJson(item));
        return list;
    }
    if (value.isObject()) {
        QVariantMap map;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            map.insert(it.key(), fromJson(it.value()));
        return map;
    }
    // JSON has one number type, D-Bus several. Whole numbers go out as 64-bit integers: 180000000
    // and 3.0 both become qint64, while 0.5 stays a double.
    if (value.isDouble() && value.toDouble() == double(qint64(value.toDouble())))
        return qint64(value.toDouble());
    return value.toVariant();
}

// A virtual object receives raw messages instead of having Qt map them to slots and properties.
// That lets it leave calls unanswered, drop a property or send one with the wrong type.
class Player : public QDBusVirtualObject {
public:
    explicit Player(const QString &identity)
    {
        m_root = {{QStringLiteral("Identity"), identity},
                  {QStringLiteral("CanQuit"), false},
                  {QStringLiteral("CanRaise"), false},
                  {QStringLiteral("HasTrackList"), false},
                  {QStringLiteral("SupportedUriSchemes"), QStringList()},
                  {QStringLiteral("SupportedMimeTypes"), QStringList()}};
        // The C++ types matter: Position must be qint64 to go out as a 64-bit integer, since a
        // plain 0 would be sent as a 32-bit one.
        m_player = {{QStringLiteral("PlaybackStatus"), QStringLiteral("Stopped")},
                    {QStringLiteral("Rate"), 1.0},
                    {QStringLiteral("Metadata"), QVariantMap()},
                    {QStringLiteral("CanPlay"), true},
                    {QStringLiteral("CanPause"), true},
                    {QStringLiteral("CanGoNext"), true},
                    {QStringLiteral("CanGoPrevious"), true},
                    {QStringLiteral("CanControl"), true},
                    {QStringLiteral("CanSeek"), true},
                    {QStringLiteral("Position"), qint64(0)}};
    }

    QString introspect(const QString &) const override { return {}; }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        // Returning true marks the call as handled. With false, QtDBus would send an error reply
        // and end the caller's wait early.
        if (m_silent)
            return true;  // never answered: the caller's time-out decides
        const QString member = message.member();
        const QList<QVariant> args = message.arguments();
        if (message.interface() == propertiesInterface && member == u"Get" && args.size() == 2) {
            const QVariantMap &props = args[0].toString() == rootInterface ? m_root : m_player;
            // This is how a client meets a property taken away by "rate none": Get fails, and
            // GetAll leaves it out.
            if (!props.contains(args[1].toString())) {
                connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                                                         QStringLiteral("no such property")));
                return true;
            }
            // Get must return a variant, hence the QDBusVariant wrapper. GetAll needs none, as a
            // QVariantMap's values are already sent as variants.
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(props.value(args[1].toString())))));
            return true;
        }
        if (message.interface() == propertiesInterface && member == u"GetAll" && args.size() == 1) {
            connection.send(message.createReply(args[0].toString() == rootInterface ? m_root : m_player));
            return true;
        }
        // Writes are acknowledged but not stored, and no change is announced.
        if (message.interface() == propertiesInterface && member == u"Set") {
            connection.send(message.createReply());
            return true;
        }
        // D-Bus lets a caller omit the interface, so an empty one is accepted. This test must stay
        // ahead of the general transport branch, which would print the method without its
        // arguments.
        if ((message.interface() == playerInterface || message.interface().isEmpty()) && member == u"SetPosition") {
            // "call SetPosition <track id> <microseconds>"; a stale track id is ignored, as MPRIS says.
            const QString track = args.value(0).value<QDBusObjectPath>().path();
            const qint64 at = args.value(1).toLongLong();
            say(QStringLiteral("call SetPosition %1 %2").arg(track).arg(at));
            const QVariantMap metadata = m_player.value(QStringLiteral("Metadata")).toMap();
            // With track /t/1 current, a call for /t/1 at 5000000 stores that position; one for
            // /t/2, or at -1, leaves the old one. The caller gets the same empty reply either way,
            // and no signal follows.
            if (metadata.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path() == track && at >= 0)
                m_player.insert(QStringLiteral("Position"), at);
            connection.send(message.createReply());
            return true;
        }
        if (message.interface() == playerInterface || message.interface().isEmpty()) {
            say(QStringLiteral("call ") + member);
            // From Stopped, PlayPause starts playing. Methods not named here, such as Next, are
            // just printed and answered.
            if (member == u"PlayPause")
                setStatus(status() == u"Playing" ? QStringLiteral("Paused") : QStringLiteral("Playing"));
            else if (member == u"Play")
                setStatus(QStringLiteral("Playing"));
            else if (member == u"Pause")
                setStatus(QStringLiteral("Paused"));
            connection.send(message.createReply());
            return true;
        }
        return false;
    }

    void command(const QString &line)
    {
        // Only the first space splits the line, so JSON containing spaces reaches "meta" whole.
        const QString verb = line.section(u' ', 0, 0);
        const QString rest = line.section(u' ', 1);
        if (verb == u"status") {
            setStatus(rest);
        } else if (verb == u"rate") {
            // "none" and "text" imitate players that lack the property or send a string where a
            // number belongs.
            if (rest == u"none")
                m_player.remove(QStringLiteral("Rate"));
            else if (rest == u"text")
                m_player.insert(QStringLiteral("Rate"), QStringLiteral("fast"));
            else
                m_player.insert(QStringLiteral("Rate"), rest.toDouble());
            announce({QStringLiteral("Rate")});
        } else if (verb == u"position") {
            // Players announce no position changes: it is read when asked for.
            m_player.insert(QStringLiteral("Position"), rest.toLongLong());
        } else if (verb == u"canseek") {
            m_player.insert(QStringLiteral("CanSeek"), rest == u"true");
            announce({QStringLiteral("CanSeek")});
        } else if (verb == u"meta") {
            // The new map replaces the old one entirely, "bulk" entries included. Text that does
            // not parse as a JSON object gives empty metadata.
            QVariantMap metadata = fromJson(QJsonDocument::fromJson(rest.toUtf8()).object()).toMap();
            // The track id is an object path on the bus, as players send it.
            if (metadata.contains(QStringLiteral("mpris:trackid")))
                metadata.insert(QStringLiteral("mpris:trackid"),
                                QVariant::fromValue(QDBusObjectPath(metadata.value(QStringLiteral("mpris:trackid")).toString())));
            m_player.insert(QStringLiteral("Metadata"), metadata);
            announce({QStringLiteral("Metadata")});
        } else if (verb == u"bulk") {
            // Adds to the current metadata: "bulk 3" writes nyro:filler0 to nyro:filler2. A later
            // "bulk 2" rewrites the first two and leaves the third.
            QVariantMap metadata = m_player.value(QStringLiteral("Metadata")).toMap();
            for (int i = 0; i < rest.toInt(); ++i)
                metadata.insert(QStringLiteral("nyro:filler%1").arg(i), QStringLiteral("value %1").arg(i));
            m_player.insert(QStringLiteral("Metadata"), metadata);
            announce({QStringLiteral("Metadata")});
        } else if (verb == u"silent") {
            m_silent = true;
        } else if (verb == u"quit") {
            // quit() only asks the event loop to end, so the "ack" below is still printed.
            QCoreApplication::quit();
        }
        say(QStringLiteral("ack"));
    }

private:
    QString status() const { return m_player.value(QStringLiteral("PlaybackStatus")).toString(); }

    // Announces even an unchanged status, so "status Playing" sent twice gives two signals.
    void setStatus(const QString &status)
    {
        m_player.insert(QStringLiteral("PlaybackStatus"), status);
        announce({QStringLiteral("PlaybackStatus")});
    }

    // Values are read from m_player, so store them before calling this. A removed property is
    // skipped: after "rate none" the signal carries an empty map.
    void announce(const QStringList &names)
    {
        QVariantMap changed;
        for (const QString &name : names) {
            if (m_player.contains(name))
                changed.insert(name, m_player.value(name));
        }
        QDBusMessage signal = QDBusMessage::createSignal(objectPath, propertiesInterface, QStringLiteral("PropertiesChanged"));
        // The signal's arguments are the interface, the changed values and the invalidated names;
        // the last list is empty but belongs to the signature.
        signal << playerInterface << changed << QStringList();
        QDBusConnection::sessionBus().send(signal);
    }

    QVariantMap m_root;
    QVariantMap m_player;
    bool m_silent = false;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("name"), QStringLiteral("bus name suffix"), QStringLiteral("suffix")});
    parser.addOption({QStringLiteral("also"), QStringLiteral("a second bus name suffix"), QStringLiteral("suffix")});
    parser.addOption({QStringLiteral("identity"), QStringLiteral("Identity"), QStringLiteral("text"), QStringLiteral("Test Player")});
    parser.process(app);

    QDBusConnection bus = QDBusConnection::sessionBus();
    Player player(parser.value(QStringLiteral("identity")));
    // The object is registered before the names are taken, because a client may call as soon as it
    // sees a name appear.
    if (!bus.isConnected() || !bus.registerVirtualObject(objectPath, &player, QDBusConnection::SingleNode)) {
        say(QStringLiteral("error no bus"));
        return 1;
    }
    // Both names belong to one connection and lead to the same object, so a client may see one
    // player twice. An empty suffix is skipped.
    for (const QString &suffix : {parser.value(QStringLiteral("name")), parser.value(QStringLiteral("also"))}) {
        if (!suffix.isEmpty() && !bus.registerService(QStringLiteral("org.mpris.MediaPlayer2.") + suffix)) {
            say(QStringLiteral("error name taken"));
            return 1;
        }
    }

    // Holds bytes until their line is complete. "status Pla" followed by "ying\n" runs as one
    // command, and a UTF-8 character split between reads is decoded whole.
    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char chunk[65536];
        // Reads the descriptor directly: a buffered reader could hold back lines that the notifier
        // would not report again.
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n <= 0) {
            QCoreApplication::quit();  // the test is gone
            return;
        }
        pending.append(chunk, n);
        qsizetype end;
        // One read may bring several lines, so all complete ones are run now.
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(end)).trimmed();
            pending.remove(0, end + 1);
            if (!line.isEmpty())
                player.command(line);
        }
    });
    say(QStringLiteral("ready"));
    return app.exec();
}
