/*
 * Talks to EDS in chains of asynchronous D-Bus calls and fills the shared copy the store answers
 * from. start() finds the registry, sourcesListed() opens and drops calendars to match it, and
 * opened() subscribes to a calendar's changes. A read passes through readWindows(), readZones()
 * and expand(), with a count of outstanding replies deciding when the next step begins, and one
 * read runs at a time. Signals end in changed(), whose timer turns a burst into one round. The
 * work runs on the link's own thread, and the mutex is taken just for the shared state.
 */
#include "platform/linux/calendar/NyroEdsLink.h"

#include "platform/NyroWorkPool.h"
#include "platform/linux/calendar/NyroICalendarFile.h"

#include <QAtomicInt>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUuid>
#include <algorithm>

#include <libical/ical.h>

namespace {

// EDS raises the number at the end of its bus names now and then; the newest one found is used.
const QString sourcesPrefix = QStringLiteral("org.gnome.evolution.dataserver.Sources");
const QString calendarsPrefix = QStringLiteral("org.gnome.evolution.dataserver.Calendar");
const QString managerPath = QStringLiteral("/org/gnome/evolution/dataserver/SourceManager");
const QString sourceInterface = QStringLiteral("org.gnome.evolution.dataserver.Source");
const QString factoryPath = QStringLiteral("/org/gnome/evolution/dataserver/CalendarFactory");
const QString factoryInterface = QStringLiteral("org.gnome.evolution.dataserver.CalendarFactory");
const QString calendarInterface = QStringLiteral("org.gnome.evolution.dataserver.Calendar");
const QString viewInterface = QStringLiteral("org.gnome.evolution.dataserver.CalendarView");
const QString objectManager = QStringLiteral("org.freedesktop.DBus.ObjectManager");
const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
// Opening starts a backend process and reading a large calendar takes a while on a busy machine.
constexpr int callTimeoutMs = 120000;

void note(const QString &text) { qInfo().noquote() << QStringLiteral("NYRO: ") + text; }

// The owned or startable name `prefix` followed by the highest number; empty when there is none.
QString newestName(const QDBusConnection &bus, const QString &prefix)
{
    QDBusConnectionInterface *daemon = bus.interface();
    if (!daemon)
        return {};
    // Both calls block until the bus answers. Startable names count too, so an EDS that is
    // installed but not yet running is found.
    QStringList names = daemon->registeredServiceNames().value();
    names += daemon->activatableServiceNames().value();
    QString best;
    int bestVersion = -1;
    for (const QString &name : std::as_const(names)) {
        if (!name.startsWith(prefix))
            continue;
        bool number = false;
        // The whole remainder has to be a number, so a name with further text after the digits is
        // skipped. Versions are compared as numbers: 10 beats 9, which a comparison of text would
        // reverse.
        const int version = QStringView(name).mid(prefix.size()).toInt(&number);
        if (number && version > bestVersion) {
            best = name;
            bestVersion = version;
        }
    }
    return best;
}

QString isoTime(qint64 seconds)
{
    // Seconds since the epoch in the basic UTC form: 86400 gives 19700102T000000Z.
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

// The zone that places floating times and whole days in EDS's range test: the system's, when its name
// is a plain zone name, else UTC.
QString zoneLocation()
{
    // The name is placed between quotes in the query, so one that contains a quote, a space or a
    // bracket must not get through. Europe/Berlin and Etc/GMT+1 match; an empty name does not and
    // gives UTC.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_+\\-]+(/[A-Za-z0-9_+\\-]+)*$"));
    const QString zone = QString::fromLatin1(QTimeZone::systemTimeZoneId());
    return plain.match(zone).hasMatch() ? zone : QStringLiteral("UTC");
}

// The query for what occurs in [from, to): made of numbers this file formats, never of outside text.
QString rangeQuery(qint64 from, qint64 to)
{
    return QStringLiteral("(occur-in-time-range? (make-time \"%1\") (make-time \"%2\") \"%3\")")
        .arg(isoTime(from), isoTime(to), zoneLocation());
}

// The TZIDs the objects use.
QSet<QString> zoneIds(const QStringList &objects)
{
    // A plain value runs up to the semicolon or colon that ends the parameter. A quoted one runs
    // to its closing quote and may hold both characters.
    static const QRegularExpression tzid(QStringLiteral("TZID=(\"[^\"\\r\\n]*\"|[^;:\\r\\n]*)"));
    QSet<QString> result;
    for (const QString &object : objects) {
        for (auto it = tzid.globalMatch(object); it.hasNext();) {
            QString id = it.next().captured(1);
            // Takes off both quotes: "My Zone" is 9 characters with them, and mid(1, 7) leaves the
            // 7 between.
            if (id.startsWith(u'"'))
                id = id.mid(1, id.size() - 2);
            if (!id.isEmpty())
                result.insert(id);
        }
    }
    return result;
}

// Zones the expansion knows without the calendar's help.
bool knownZone(const QString &id)
{
    const QByteArray name = id.toUtf8();
    // An id may be a location name or the longer TZID libical gives its own built-in zones, so
    // both lookups are tried.
    return icaltimezone_get_builtin_timezone(name.constData())
        || icaltimezone_get_builtin_timezone_from_tzid(name.constData());
}

// One calendar's objects and the zones it defined for them, as one iCalendar text.
QByteArray calendarText(const QStringList &objects, const QList<QString> &zones)
{
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Dalmerot//NYRO//EN\r\n";
    const auto append = [&text](const QString &component) {
        QByteArray part = component.toUtf8().trimmed();
        // A component handed over in a calendar of its own gives its inside.
        if (part.startsWith("BEGIN:VCALENDAR")) {
            const qsizetype first = part.indexOf('\n');
            const qsizetype last = part.lastIndexOf("END:VCALENDAR");
            // Keeps what lies between the first line break and the last END:VCALENDAR. A wrapper
            // that lacks either one contributes nothing, and the test below then skips it.
            part = first >= 0 && last > first ? part.mid(first + 1, last - first - 1).trimmed() : QByteArray();
        }
        if (!part.isEmpty())
            text += part + "\r\n";
    };
    for (const QString &zone : zones)
        append(zone);
    for (const QString &object : objects)
        append(object);
    return text + "END:VCALENDAR\r\n";
}

// The VEVENT of a whole new calendar file, as EDS takes new objects.
QString eventComponent(const QByteArray &calendar)
{
    const qsizetype start = calendar.indexOf("BEGIN:VEVENT");
    const qsizetype end = calendar.indexOf("END:VEVENT", start);
    if (start < 0 || end < 0)
        return {};
    // 10 is the length of END:VEVENT, so the end marker is included and the calendar lines around
    // the component are left behind.
    return QString::fromUtf8(calendar.mid(start, end + 10 - start)) + QStringLiteral("\r\n");
}

} // namespace

NyroEdsLink::~NyroEdsLink()
{
    // EDS lets go of the calendars and views of a connection that leaves the bus.
    if (!m_connectionName.isEmpty()) {
        // The connection closes only when its last copy is gone, so the member is emptied before
        // the name is released.
        m_bus = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(m_connectionName);
    }
}

// Sends a message and runs done once, on this thread, for a reply, an error or a timeout alike.
// Callers therefore test the reply's type, and the waiting counts of a read rely on done being run
// for failures too. The watcher is a child of the link, so a call still open when the link is
// destroyed never reaches its callback.
void NyroEdsLink::call(const QDBusMessage &message, std::function<void(const QDBusMessage &)> done)
{
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message, callTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        done(watcher->reply());
    });
}

void NyroEdsLink::start()
{
    static QAtomicInt count;
    // Connection names are shared by the whole process, so the counter keeps two links apart:
    // nyro-eds-0, then nyro-eds-1.
    m_connectionName = QStringLiteral("nyro-eds-%1").arg(count.fetchAndAddRelaxed(1));
    // A connection of the store's own: the calendars it opens are closed with it.
    m_bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName);
    if (!m_bus.isConnected()) {
        absent(QStringLiteral("no session bus"));
        return;
    }
    // When there is no bus or no registry, start() returns before m_settle is made and with
    // m_registry empty. changed() and readWindows() test for this, because the store may go on
    // posting reads.
    m_registry = newestName(m_bus, sourcesPrefix);
    if (m_registry.isEmpty()) {
        absent(QStringLiteral("no source registry on the session bus"));
        return;
    }
    m_services = new QDBusServiceWatcher(QString(), m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_services, &QDBusServiceWatcher::serviceOwnerChanged, this, &NyroEdsLink::onServiceOwnerChanged);
    m_settle = new QTimer(this);
    m_settle->setSingleShot(true);
    m_settle->setInterval(NyroEdsEventStore::settleMs);
    connect(m_settle, &QTimer::timeout, this, [this] {
        // A new list of sources is read first; the windows follow it.
        if (m_sourcesChanged)
            listSources();
        else
            readWindows();
        m_sourcesChanged = false;
    });
    // Started first: signals are matched by the owner the name has when they are asked for.
    QDBusMessage startIt = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("StartServiceByName"));
    // The u suffix matters: D-Bus matches arguments by type, and this one is an unsigned integer.
    startIt << m_registry << 0u;
    // A service that is already running gives a normal reply as well, so both cases go on to
    // subscribe and list the sources.
    call(startIt, [this](const QDBusMessage &reply) {
        if (reply.type() != QDBusMessage::ReplyMessage) {
            absent(reply.errorMessage());
            return;
        }
        m_services->addWatchedService(m_registry);
        m_bus.connect(m_registry, managerPath, objectManager, QStringLiteral("InterfacesAdded"), this,
                      SLOT(onSourcesChanged()));
        m_bus.connect(m_registry, managerPath, objectManager, QStringLiteral("InterfacesRemoved"), this,
                      SLOT(onSourcesChanged()));
        // The empty path matches the signal from any object of the registry, as each source is an
        // object with a path of its own.
        m_bus.connect(m_registry, QString(), properties, QStringLiteral("PropertiesChanged"), this,
                      SLOT(onSourcePropertiesChanged(QDBusMessage)));
        listSources();
    });
}

// Gives up on EDS without raising a failure: the calendar list is emptied and the change handler
// is told, after which the store's access() answers NotDetermined.
void NyroEdsLink::absent(const QString &why)
{
    note(QStringLiteral("no Evolution Data Server calendars (%1)").arg(why));
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->state = NyroEdsEventStore::State::absent;
        m_shared->calendars.clear();
    }
    m_shared->announce();
}

void NyroEdsLink::listSources()
{
    call(QDBusMessage::createMethodCall(m_registry, managerPath, objectManager, QStringLiteral("GetManagedObjects")),
         [this](const QDBusMessage &reply) { sourcesListed(reply); });
}

void NyroEdsLink::sourcesListed(const QDBusMessage &reply)
{
    // True until a first listing has been accepted or given up, since both ready and absent
    // replace the starting state. It decides whether a bad listing means there is no EDS or is
    // merely ignored.
    const bool first = [this] {
        QMutexLocker lock(&m_shared->mutex);
        return m_shared->state == NyroEdsEventStore::State::starting;
    }();
    const QVariant answer = reply.arguments().value(0);
    // The signature is checked before anything is unpacked, because the loops below follow exactly
    // this nesting: object path, then interface name, then property name and value.
    if (reply.type() != QDBusMessage::ReplyMessage || !answer.canConvert<QDBusArgument>()
        || answer.value<QDBusArgument>().currentSignature() != u"a{oa{sa{sv}}}") {
        // Later failures keep what is known; a registry that never answered in our terms is no registry.
        if (first)
            absent(reply.errorMessage().isEmpty() ? QStringLiteral("the registry speaks another interface")
                                                  : reply.errorMessage());
        return;
    }
    QList<NyroEdsSource> sources;
    bool speaks = false;
    const QDBusArgument objects = answer.value<QDBusArgument>();
    objects.beginMap();
    while (!objects.atEnd()) {
        QDBusObjectPath path;
        objects.beginMapEntry();
        objects >> path;
        objects.beginMap();
        while (!objects.atEnd()) {
            QString interface;
            QVariantMap values;
            objects.beginMapEntry();
            objects >> interface >> values;
            // Closed before the continue below: each begin needs its end, or the cursor would not
            // stand at the next entry.
            objects.endMapEntry();
            if (interface != sourceInterface)
                continue;
            // Set by the interface alone, even when the UID is empty. A registry that lists no
            // object with it, or no objects at all, counts as speaking another interface.
            speaks = true;
            const QString uid = values.value(QStringLiteral("UID")).toString();
            if (!uid.isEmpty())
                sources << NyroEdsSources::read(uid, values.value(QStringLiteral("Data")).toString());
        }
        objects.endMap();
        objects.endMapEntry();
    }
    objects.endMap();
    if (!speaks) {
        if (first)
            absent(QStringLiteral("the registry speaks another interface"));
        return;
    }

    m_sources = NyroEdsSources::enabledCalendars(sources);
    // Titles come from the full list, because a calendar's parent need not be an enabled calendar
    // itself. A parent that is not listed leaves the account empty.
    QHash<QString, QString> titles;
    for (const NyroEdsSource &source : sources)
        titles.insert(source.uid, source.title);
    for (NyroEdsSource &source : m_sources)
        source.account = titles.value(source.parent);
    QSet<QString> wanted;
    for (const NyroEdsSource &source : std::as_const(m_sources)) {
        wanted.insert(source.uid);
        // m_opening covers the time from the first call to the last reply, so another listing
        // meanwhile does not open the same calendar twice.
        if (!m_clients.contains(source.uid) && !m_opening.contains(source.uid))
            open(source.uid);
    }
    // Closes calendars that are no longer enabled. One still being opened is not in m_clients yet;
    // opened() makes the same check when its replies are in.
    for (auto it = m_clients.begin(); it != m_clients.end();) {
        if (wanted.contains(it.key())) {
            ++it;
            continue;
        }
        drop(*it);
        it = m_clients.erase(it);
    }
    {
        QMutexLocker lock(&m_shared->mutex);
        // Ready is set even while calendars are still being opened. The store's access() also
        // wants a list that is not empty, so access appears with the first calendar published.
        m_shared->state = NyroEdsEventStore::State::ready;
    }
    publishCalendars();
    // With no calendar open yet this runs straight through and marks the windows loaded but empty;
    // opened() later asks for another read.
    readWindows();
}

// Lists the open calendars in the order of m_sources, so one appears only after its service has
// answered. It does not announce anything itself: its callers go on to request a read, and
// expand() announces at the end of that.
void NyroEdsLink::publishCalendars()
{
    QList<NyroEventStore::Calendar> found;
    for (const NyroEdsSource &source : std::as_const(m_sources)) {
        const auto client = m_clients.constFind(source.uid);
        if (client != m_clients.cend())
            found.append({source.uid, source.title, source.colour, client->writable, source.account});
    }
    QMutexLocker lock(&m_shared->mutex);
    m_shared->calendars = found;
}

void NyroEdsLink::open(const QString &uid)
{
    if (m_factory.isEmpty())
        m_factory = newestName(m_bus, calendarsPrefix);
    // The uid is not entered in m_opening here, so the next listing tries again and looks for the
    // service anew. The log gets the note only once.
    if (m_factory.isEmpty()) {
        if (!m_factoryMissing)
            note(QStringLiteral("no calendar service of Evolution Data Server on the session bus"));
        m_factoryMissing = true;
        return;
    }
    m_opening.insert(uid);
    QDBusMessage message = QDBusMessage::createMethodCall(m_factory, factoryPath, factoryInterface,
                                                          QStringLiteral("OpenCalendar"));
    message << uid;
    call(message, [this, uid](const QDBusMessage &reply) {
        const QList<QVariant> answer = reply.arguments();
        Client client;
        // The reply holds the calendar's object path and the bus name that serves it. Later calls
        // go to that name, not to the factory.
        client.path = answer.value(0).toString();
        client.service = answer.value(1).toString();
        if (reply.type() != QDBusMessage::ReplyMessage || client.path.isEmpty() || client.service.isEmpty()) {
            // Taken out on failure too, here and after Open, so that a later listing may try this
            // calendar again.
            m_opening.remove(uid);
            note(QStringLiteral("calendar %1 not opened (%2)").arg(uid, reply.errorMessage()));
            return;
        }
        call(QDBusMessage::createMethodCall(client.service, client.path, calendarInterface, QStringLiteral("Open")),
             [this, uid, client](const QDBusMessage &reply) mutable {
                 m_opening.remove(uid);
                 if (reply.type() != QDBusMessage::ReplyMessage) {
                     note(QStringLiteral("calendar %1 not opened (%2)").arg(uid, reply.errorMessage()));
                     return;
                 }
                 // Its properties as name, value, name, value…
                 const QStringList values = reply.arguments().value(0).toStringList();
                 // Goes through in pairs, so "writable" followed by "true" sets the flag. A last
                 // name without a value is not read.
                 for (qsizetype i = 0; i + 1 < values.size(); i += 2) {
                     if (values[i] == u"writable")
                         client.writable = values[i + 1] == u"true";
                 }
                 opened(uid, client);
             });
    });
}

void NyroEdsLink::opened(const QString &uid, const Client &client)
{
    // The sources may have been listed again while the two calls were under way, so a calendar no
    // longer wanted is closed instead of kept.
    const bool wanted = std::any_of(m_sources.cbegin(), m_sources.cend(),
                                    [&uid](const NyroEdsSource &s) { return s.uid == uid; });
    if (!wanted) {
        drop(client);
        return;
    }
    // Has to come before startView() and publishCalendars(), which both look the client up in
    // m_clients.
    m_clients.insert(uid, client);
    m_services->addWatchedService(client.service);
    // Access as it changes; a calendar that comes online later (a server's) is read again then.
    m_bus.connect(client.service, client.path, properties, QStringLiteral("PropertiesChanged"), this,
                  SLOT(onPropertiesChanged(QDBusMessage)));
    startView(uid);
    publishCalendars();
    changed(false);
}

void NyroEdsLink::startView(const QString &uid)
{
    const Client client = m_clients.value(uid);
    // A view of everything that says only what changes: the windows are read again on any change.
    QDBusMessage message = QDBusMessage::createMethodCall(client.service, client.path, calendarInterface,
                                                          QStringLiteral("GetView"));
    message << QStringLiteral("#t");
    call(message, [this, uid](const QDBusMessage &reply) {
        // Looked up again because the calendar may have been dropped while the call was open;
        // there is then nothing to attach the view to.
        const auto client = m_clients.find(uid);
        if (client == m_clients.end())
            return;
        const QString view = qvariant_cast<QDBusObjectPath>(reply.arguments().value(0)).path();
        if (reply.type() != QDBusMessage::ReplyMessage || view.isEmpty()) {
            note(QStringLiteral("calendar changes not followed (%1)").arg(reply.errorMessage()));
            return;
        }
        // Remembered so that forget() can unsubscribe from the view and drop() can dispose of it.
        client->view = view;
        // Subscribed before Start is sent, so that a change reported right after it is not missed.
        for (const char *signal : {"ObjectsAdded", "ObjectsModified", "ObjectsRemoved"}) {
            m_bus.connect(client->service, view, viewInterface, QString::fromLatin1(signal), this,
                          SLOT(onObjectsChanged()));
        }
        // No first report of what is there, and of each change only which object it was.
        QDBusMessage flags = QDBusMessage::createMethodCall(client->service, view, viewInterface,
                                                            QStringLiteral("SetFlags"));
        flags << 0u;
        QDBusMessage fields = QDBusMessage::createMethodCall(client->service, view, viewInterface,
                                                             QStringLiteral("SetFieldsOfInterest"));
        fields << QStringList{QStringLiteral("UID")};
        // Neither reply is waited for: messages on one connection are delivered in order, so both
        // settings reach the view before Start does.
        m_bus.send(flags);
        m_bus.send(fields);
        call(QDBusMessage::createMethodCall(client->service, view, viewInterface, QStringLiteral("Start")),
             [](const QDBusMessage &reply) {
                 if (reply.type() != QDBusMessage::ReplyMessage)
                     note(QStringLiteral("calendar changes not followed (%1)").arg(reply.errorMessage()));
             });
    });
}

// Undoes the signal subscriptions made in opened() and startView(). The arguments must match the
// ones given there, or the connection stays. Nothing is sent to the calendar's service, which is
// why onServiceOwnerChanged() can use this alone.
void NyroEdsLink::forget(const Client &client)
{
    m_bus.disconnect(client.service, client.path, properties, QStringLiteral("PropertiesChanged"), this,
                     SLOT(onPropertiesChanged(QDBusMessage)));
    if (!client.view.isEmpty()) {
        for (const char *signal : {"ObjectsAdded", "ObjectsModified", "ObjectsRemoved"}) {
            m_bus.disconnect(client.service, client.view, viewInterface, QString::fromLatin1(signal), this,
                             SLOT(onObjectsChanged()));
        }
    }
}

// For a calendar whose service is still there: unsubscribes, then tells the service to let go of
// the view and the calendar. Taking the entry out of m_clients is left to the caller.
void NyroEdsLink::drop(const Client &client)
{
    forget(client);
    if (!client.view.isEmpty())
        m_bus.send(QDBusMessage::createMethodCall(client.service, client.view, viewInterface, QStringLiteral("Dispose")));
    m_bus.send(QDBusMessage::createMethodCall(client.service, client.path, calendarInterface, QStringLiteral("Close")));
}

void NyroEdsLink::onServiceOwnerChanged(const QString &service, const QString &oldOwner, const QString &)
{
    // An empty old owner means the name has only just appeared, so no open calendar has been lost
    // with it.
    if (oldOwner.isEmpty())
        return;
    // The service that held these calendars ended (EDS restarted, or crashed): they are opened anew. Nothing
    // is sent to the gone ones, which would only start the service again for them.
    for (auto it = m_clients.begin(); it != m_clients.end();) {
        if (it->service != service) {
            ++it;
            continue;
        }
        forget(*it);
        it = m_clients.erase(it);
    }
    publishCalendars();
    // The sources are listed again because sourcesListed() opens each wanted one that has no
    // client. The registry is watched too; when it restarts no client may be affected, but the
    // list is still read afresh.
    changed(true);
}

void NyroEdsLink::onSourcesChanged() { changed(true); }

void NyroEdsLink::onSourcePropertiesChanged(const QDBusMessage &message)
{
    // A source's connection status comes and goes with every opening; only its settings matter here.
    const QList<QVariant> arguments = message.arguments();
    const QString data = QStringLiteral("Data");
    // The arguments are the interface, the changed values and the names of properties given
    // without a value, so Data may turn up in either of the last two.
    if (qdbus_cast<QVariantMap>(arguments.value(1)).contains(data) || arguments.value(2).toStringList().contains(data))
        changed(true);
}

void NyroEdsLink::onObjectsChanged() { changed(false); }

void NyroEdsLink::onPropertiesChanged(const QDBusMessage &message)
{
    const QVariantMap changes = qdbus_cast<QVariantMap>(message.arguments().value(1));
    for (Client &client : m_clients) {
        if (client.path == message.path() && changes.contains(QStringLiteral("Writable")))
            client.writable = changes.value(QStringLiteral("Writable")).toBool();
    }
    publishCalendars();
    // Follows a change of any property, not just Writable, since the objects themselves may have
    // become available.
    changed(false);
}

// Something changed in EDS: read again once the burst is over.
void NyroEdsLink::changed(bool sources)
{
    // Stays set until the timer fires, so one change of sources among many changes of objects is
    // enough to have the sources listed.
    m_sourcesChanged = m_sourcesChanged || sources;
    // A running timer is not restarted, so the wait counts from the first change. With settleMs at
    // 120, changes at 0, 50 and 100 ms give one read at 120 ms, and a steady stream cannot put it
    // off for ever.
    if (m_settle && !m_settle->isActive())
        m_settle->start();
}

// Asks every calendar for every window's objects; the expansion follows once all have answered.
void NyroEdsLink::readWindows(bool settled)
{
    // A read in progress owns m_reading, which its callbacks write to, so a second must not
    // replace it. Requests made meanwhile are folded into one further read that expand() starts,
    // and that one is settled if at least one of them was.
    if (m_reading) {
        m_readAgain = true;
        m_settledAgain = m_settledAgain || settled;
        return;
    }
    if (m_registry.isEmpty())
        return;
    Reading reading;
    reading.settled = settled;
    {
        QMutexLocker lock(&m_shared->mutex);
        // A copy, because the replies below are filed by index while the store may add or remove
        // windows. expand() finds the windows again by their bounds.
        reading.windows = m_shared->windows;
    }
    m_reading = reading;
    for (auto client = m_clients.cbegin(); client != m_clients.cend(); ++client) {
        const QString uid = client.key();
        // One slot per window, made before the calls go out. A call that fails leaves its slot
        // empty, and expand() passes over it.
        m_reading->objects[uid] = QList<QStringList>(reading.windows.size());
        for (qsizetype i = 0; i < reading.windows.size(); ++i) {
            QDBusMessage message = QDBusMessage::createMethodCall(client->service, client->path, calendarInterface,
                                                                  QStringLiteral("GetObjectList"));
            message << rangeQuery(reading.windows[i].from, reading.windows[i].to);
            // Replies arrive through the event loop and not inside call(), so the count cannot
            // fall to zero before these loops have sent everything.
            ++m_reading->waiting;
            call(message, [this, uid, i](const QDBusMessage &reply) {
                if (reply.type() == QDBusMessage::ReplyMessage)
                    m_reading->objects[uid][i] = reply.arguments().value(0).toStringList();
                else
                    note(QStringLiteral("calendar %1 not read (%2)").arg(uid, reply.errorMessage()));
                if (--m_reading->waiting == 0)
                    readZones();
            });
        }
    }
    // With no calendars or no windows nothing was asked, and no reply would ever start the next
    // step.
    if (m_reading->waiting == 0)
        readZones();
}

// The zones the objects name that only the calendar knows.
void NyroEdsLink::readZones()
{
    for (auto it = m_reading->objects.cbegin(); it != m_reading->objects.cend(); ++it) {
        // Looked up anew, since a calendar may have been dropped between the request for its
        // objects and this step.
        const auto client = m_clients.find(it.key());
        if (client == m_clients.end())
            continue;
        QStringList all;
        for (const QStringList &window : it.value())
            all += window;
        for (const QString &id : zoneIds(all)) {
            if (client->zones.contains(id))
                continue;
            // The empty entry marks the zone as dealt with before any answer comes. It is not
            // asked for again while the calendar stays open, whether it is built in, still awaited
            // or could not be read, and expand() leaves empty entries out.
            client->zones.insert(id, QString());
            if (knownZone(id))
                continue;
            QDBusMessage message = QDBusMessage::createMethodCall(client->service, client->path, calendarInterface,
                                                                  QStringLiteral("GetTimezone"));
            message << id;
            ++m_reading->waiting;
            call(message, [this, uid = it.key(), id](const QDBusMessage &reply) {
                const auto client = m_clients.find(uid);
                if (client != m_clients.end() && reply.type() == QDBusMessage::ReplyMessage)
                    client->zones.insert(id, reply.arguments().value(0).toString());
                // Counted down even if the call failed or the calendar is gone. Otherwise expand()
                // would not run, m_reading would stay set and each later read would only be put
                // off.
                if (--m_reading->waiting == 0)
                    expand();
            });
        }
    }
    if (m_reading->waiting == 0)
        expand();
}

// Expands every window in every calendar, then hands the result over whole.
void NyroEdsLink::expand()
{
    // Taken out and reset before the work, so that readWindows() finds no read in progress when it
    // is called at the end.
    Reading reading = std::move(*m_reading);
    m_reading.reset();
    for (qsizetype i = 0; i < reading.windows.size(); ++i) {
        NyroEdsWindow &window = reading.windows[i];
        window.items.clear();
        const QDateTime from = QDateTime::fromSecsSinceEpoch(window.from, Qt::UTC);
        const QDateTime to = QDateTime::fromSecsSinceEpoch(window.to, Qt::UTC);
        for (auto it = reading.objects.cbegin(); it != reading.objects.cend(); ++it) {
            const auto client = m_clients.constFind(it.key());
            // Once NyroWorkPool reports that it is stopping, no further calendar is parsed.
            if (client == m_clients.cend() || it.value()[i].isEmpty() || NyroWorkPool::stopping())
                continue;
            QList<QString> zones;
            for (const QString &zone : client->zones) {
                if (!zone.isEmpty())
                    zones << zone;
            }
            const auto file = NyroICalendarFile::parse(calendarText(it.value()[i], zones), QString());
            // appendOccurrences() adds to one list for all calendars, so the entries from here on
            // are this calendar's and get its identifier. If 4 were there and 3 are added, indexes
            // 4 to 6 are marked.
            const qsizetype first = window.items.size();
            file->appendOccurrences(from, to, window.items);
            for (qsizetype k = first; k < window.items.size(); ++k)
                window.items[k].calendar = it.key();
        }
        // Set even when nothing was found, so that the store can tell an empty window from one not
        // yet read.
        window.loaded = true;
    }
    {
        QMutexLocker lock(&m_shared->mutex);
        for (const NyroEdsWindow &done : std::as_const(reading.windows)) {
            // A window that left the shared list during the read finds no match, and its result is
            // discarded. One added meanwhile stays unloaded here; the read its request posted has
            // set m_readAgain.
            for (NyroEdsWindow &window : m_shared->windows) {
                if (window.from == done.from && window.to == done.to)
                    window = done;
            }
        }
        // Only a read started after CreateObjects succeeded is settled, so an ordinary refresh
        // leaves the placeholders alone. They go under the same lock that brings in the new items,
        // so a reader cannot catch the list between the two steps.
        if (reading.settled)
            m_shared->pending.clear();
    }
    m_shared->announce();
    if (m_readAgain) {
        const bool settled = m_settledAgain;
        // Reset before the call, because with no calendars open readWindows() comes back into
        // expand() directly and would otherwise see the old flags and start over.
        m_readAgain = m_settledAgain = false;
        readWindows(settled);
    }
}

void NyroEdsLink::create(const QString &calendar, const QString &title, const QDateTime &start, const QDateTime &end)
{
    // Empties the placeholders first, so the event is no longer shown when the user hears of the
    // failure. fail() and announce() queue to the same object, so the failure handler runs before
    // the change handler.
    const auto failed = [this](const QString &problem) {
        {
            QMutexLocker lock(&m_shared->mutex);
            m_shared->pending.clear();
        }
        m_shared->fail(problem);
        m_shared->announce();
    };
    const auto client = m_clients.constFind(calendar);
    // The store checked the identifier on its own thread, but the calendar may have been closed
    // before this task had its turn.
    if (client == m_clients.cend()) {
        failed(QStringLiteral("The calendar is not available."));
        return;
    }
    const QString uid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QString event = eventComponent(NyroICalendarFile::newEvent(uid, title, start, end, QDateTime::currentDateTimeUtc()));
    QDBusMessage message = QDBusMessage::createMethodCall(client->service, client->path, calendarInterface,
                                                          QStringLiteral("CreateObjects"));
    message << QStringList{event} << 0u;
    call(message, [this, failed](const QDBusMessage &reply) {
        // Asks for a settled read at once instead of waiting for the view to report the new
        // object; expand() then replaces the placeholder with the event as EDS stored it.
        if (reply.type() == QDBusMessage::ReplyMessage)
            readWindows(true);
        else
            failed(reply.errorMessage().isEmpty() ? QStringLiteral("The event could not be written.") : reply.errorMessage());
    });
}
