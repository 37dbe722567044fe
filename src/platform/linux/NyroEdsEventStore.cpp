/*
 * Serves Evolution Data Server calendars from memory, so that asking for events does not wait for
 * EDS. A worker thread with its own GLib loop follows the source registry, opens the enabled
 * calendars and expands each requested time range into occurrences. The public methods read copies
 * of the results under one mutex; an unknown range is noted and posted to the worker, which stores
 * the result and queues the change handler on the calling thread. A saved event takes the same
 * path and is shown as pending until the worker has written it and read the ranges again.
 */
#include "platform/linux/NyroEdsEventStore.h"

#include "platform/linux/NyroICalendarFile.h"

#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <QTimeZone>
#include <QUuid>
#include <atomic>

// GLib names a member "signals", which Qt defines as a word of its own; EDS still declares GTimeVal.
#pragma push_macro("signals")
#undef signals
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <libecal/libecal.h>
#pragma GCC diagnostic pop
#pragma pop_macro("signals")

namespace {

using Occurrence = NyroEventStore::Occurrence;
using Calendar = NyroEventStore::Calendar;

QString fromUtf8(const char *text) { return text ? QString::fromUtf8(text) : QString(); }

// Only the form of # and six hex digits passes: "#3a87ad" becomes "#3A87AD", while "red" or "#abc"
// gives an empty string, meaning no colour.
QString sourceColour(ESource *source)
{
    auto *calendar = static_cast<ESourceSelectable *>(e_source_get_extension(source, E_SOURCE_EXTENSION_CALENDAR));
    const QString text = fromUtf8(e_source_selectable_get_color(calendar)).trimmed();
    static const QRegularExpression hex(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    return hex.match(text).hasMatch() ? text.toUpper() : QString();
}

// A whole day is the local day; a time is placed by its own zone, floating times by the local one.
QDateTime toQt(const ICalTime *time, ICalTimezone *local)
{
    // An absent time becomes an invalid QDateTime; instance() tests for that before it keeps an
    // occurrence.
    if (!time || i_cal_time_is_null_time(time))
        return {};
    if (i_cal_time_is_date(time)) {
        return QDateTime(QDate(i_cal_time_get_year(time), i_cal_time_get_month(time), i_cal_time_get_day(time)),
                         QTime(0, 0));
    }
    // A time without a zone is floating and falls back to the local one. The result is an instant
    // in UTC: 09:00 in a zone two hours ahead comes back as 07:00 UTC.
    ICalTimezone *zone = i_cal_time_is_utc(time) ? i_cal_timezone_get_utc_timezone() : i_cal_time_get_timezone(time);
    const time_t seconds = i_cal_time_as_timet_with_zone(time, zone ? zone : local);
    return QDateTime::fromSecsSinceEpoch(qint64(seconds), Qt::UTC);
}

// One requested range with its cached occurrences, recognised again by its exact bounds. The
// loaded flag tells a range that was read and is empty from one not read yet.
struct Window {
    qint64 from = 0; // seconds since 1970
    qint64 to = 0;
    bool loaded = false;
    QList<Occurrence> items;
};

} // namespace

// Owns the thread and everything that talks to EDS. Fields in the locked group are shared;
// clients, opening, wanted, settle and sourcesChanged belong to the worker thread alone and have
// no lock, so other threads must reach them through post().
struct NyroEdsEventStore::Worker {
    struct Client {
        ECalClient *client = nullptr;
        ECalClientView *view = nullptr;
    };

    // Read by both threads, under the lock.
    mutable QMutex mutex;
    State state = State::starting;
    QList<Calendar> calendars;
    QList<Window> windows;
    QList<Occurrence> pending; // saved here, not yet read back
    std::function<void()> onChange;
    std::function<void(const QString &)> onFailure;

    // The calling thread's side.
    QObject mainSide;
    QThread *thread = nullptr;
    GMainContext *context = nullptr;
    GMainLoop *loop = nullptr;
    GCancellable *cancellable = nullptr;
    std::atomic<bool> stopping = false;

    // The worker's side.
    ESourceRegistry *registry = nullptr;
    QHash<QString, Client> clients;
    QSet<QString> opening; // asked for, not yet open
    QSet<QString> wanted;  // enabled in the registry
    ICalTimezone *local = nullptr;
    GSource *settle = nullptr;
    bool sourcesChanged = false;

    Worker()
    {
        // The context, loop and cancellable must exist before the thread starts, since run() uses
        // them at once.
        context = g_main_context_new();
        loop = g_main_loop_new(context, FALSE);
        cancellable = g_cancellable_new();
        thread = QThread::create([this] { run(); });
        thread->setObjectName(QStringLiteral("nyro-eds"));
        thread->start();
    }

    ~Worker()
    {
        // The flag goes up first, so that loops on the worker end at their next check; cancelling
        // then breaks off an EDS call in progress. The quit is queued instead of called directly,
        // because a quit that comes before g_main_loop_run() would be lost. Nothing is freed until
        // the thread has ended.
        stopping = true;
        g_cancellable_cancel(cancellable);
        post([this] { g_main_loop_quit(loop); });
        thread->wait();
        delete thread;
        g_main_loop_unref(loop);
        g_main_context_unref(context);
        g_object_unref(cancellable);
    }

    // Runs the task on the worker, in its loop.
    void post(std::function<void()> task)
    {
        // GLib's callback carries one pointer, so the task lives on the heap. The destroy function
        // frees it, even if the source is removed without having run.
        auto *held = new std::function<void()>(std::move(task));
        g_main_context_invoke_full(
            context, G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                (*static_cast<std::function<void()> *>(data))();
                return G_SOURCE_REMOVE;
            },
            held, [](gpointer data) { delete static_cast<std::function<void()> *>(data); });
    }

    // Tells the calling thread, in its own loop, that there is something new.
    void announce()
    {
        // The lambda runs in the thread mainSide belongs to, the one that built the store. Calls
        // still queued when mainSide is destroyed are dropped by Qt, so none reaches a deleted
        // worker.
        QMetaObject::invokeMethod(&mainSide, [this] {
            std::function<void()> handler;
            {
                QMutexLocker lock(&mutex);
                // Copied under the lock but called outside it: the handler may well call events(),
                // which takes the same non-recursive mutex and would deadlock.
                handler = onChange;
            }
            if (handler)
                handler();
        }, Qt::QueuedConnection);
    }

    void fail(const QString &text)
    {
        QMetaObject::invokeMethod(&mainSide, [this, text] {
            std::function<void(const QString &)> handler;
            {
                QMutexLocker lock(&mutex);
                handler = onFailure;
            }
            if (handler)
                handler(text);
        }, Qt::QueuedConnection);
    }

    // The whole life of the worker thread: connect to the registry, serve the loop until told to
    // quit, then release everything in the thread that created it.
    void run()
    {
        // Makes this context the target for the signals and asynchronous results of GLib objects
        // created in this thread. It has to come before the registry is made, or they would arrive
        // in the application's default context.
        g_main_context_push_thread_default(context);
        const QByteArray zoneName = QTimeZone::systemTimeZoneId();
        local = i_cal_timezone_get_builtin_timezone(zoneName.constData());
        if (!local)
            local = i_cal_timezone_get_utc_timezone();

        GError *error = nullptr;
        registry = stopping ? nullptr : e_source_registry_new_sync(cancellable, &error);
        if (!registry) {
            // No EDS on this bus: the other calendars carry on alone.
            if (error && !g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
                qInfo().noquote() << QStringLiteral("NYRO: no Evolution Data Server calendars (%1)").arg(fromUtf8(error->message));
            g_clear_error(&error);
            {
                QMutexLocker lock(&mutex);
                state = State::absent;
            }
            announce();
        } else {
            // Connected before the first listing, so a source that appears in between still leads
            // to another pass.
            for (const char *signal : {"source-added", "source-removed", "source-enabled", "source-disabled",
                                       "source-changed"}) {
                g_signal_connect(registry, signal, G_CALLBACK(+[](ESourceRegistry *, ESource *, gpointer data) {
                    static_cast<Worker *>(data)->changed(true);
                }), this);
            }
            followSources();
            {
                QMutexLocker lock(&mutex);
                state = State::ready;
            }
            // No calendar is open yet, as connecting finishes in the loop. This pass marks the
            // ranges asked for so far as loaded but empty and announces the ready state; each
            // calendar that opens later sets off a new reading.
            readWindows();
        }
        // The loop runs without a registry too, so that posted tasks and the final quit are still
        // handled. When stopping is already set it is skipped, and the draining below takes what
        // was queued.
        if (!stopping)
            g_main_loop_run(loop);

        if (settle) {
            g_source_destroy(settle);
            g_source_unref(settle);
        }
        for (const Client &client : std::as_const(clients))
            drop(client);
        clients.clear();
        if (registry) {
            g_signal_handlers_disconnect_by_data(registry, this);
            g_object_unref(registry);
        }
        // Openings still under way end, cancelled, before the loop goes; then whatever else was left in it.
        while (!opening.isEmpty())
            g_main_context_iteration(context, TRUE);
        while (g_main_context_iteration(context, FALSE)) {
        }
        g_main_context_pop_thread_default(context);
    }

    // Gives back the references a Client holds. The handlers go first because the view could
    // outlive this reference and signal a worker that is gone. The view is null for a client
    // turned away in opened() or one whose view could not be made.
    void drop(const Client &client)
    {
        if (client.view) {
            g_signal_handlers_disconnect_by_data(client.view, this);
            e_cal_client_view_stop(client.view, nullptr);
            g_object_unref(client.view);
        }
        g_object_unref(client.client);
    }

    // Something changed in EDS: read again once the burst is over.
    void changed(bool sources)
    {
        // The flag only accumulates here: a change of events after a change of sources must not
        // cancel the pass over the sources.
        sourcesChanged = sourcesChanged || sources;
        // A running timer is not restarted, so a steady stream of changes cannot put off the
        // reading; it comes settleMs after the first one.
        if (settle)
            return;
        settle = g_timeout_source_new(settleMs);
        g_source_set_callback(settle, [](gpointer data) -> gboolean {
            auto *self = static_cast<Worker *>(data);
            // Cleared before the work starts, so that a change reported from here on sets a new
            // timer. GLib keeps its own reference while the source is being dispatched.
            g_source_unref(self->settle);
            self->settle = nullptr;
            if (self->sourcesChanged)
                self->followSources();
            self->sourcesChanged = false;
            self->readWindows();
            return G_SOURCE_REMOVE;
        }, this, nullptr);
        // Attached to the worker's context by hand; g_timeout_add() would use the application's
        // default one and run this in the wrong thread.
        g_source_attach(settle, context);
    }

    // Opens the enabled calendars not yet open, all at once, and lets go of those gone or turned off.
    void followSources()
    {
        QList<Calendar> found;
        QHash<QString, Client> kept;
        wanted.clear();
        GList *sources = e_source_registry_list_enabled(registry, E_SOURCE_EXTENSION_CALENDAR);
        for (GList *item = sources; item && !stopping; item = item->next) {
            auto *source = static_cast<ESource *>(item->data);
            const QString uid = fromUtf8(e_source_get_uid(source));
            wanted.insert(uid);
            // take() moves the client out of the old table, so what remains there after the loop
            // is gone or turned off. With A and B open and B and C enabled, B is kept, C is opened
            // and A is dropped.
            Client client = clients.take(uid);
            if (!client.client) {
                // A calendar still connecting is not asked for twice. It joins the published list
                // only on the pass that follows its opening.
                if (!opening.contains(uid))
                    open(source, uid);
                continue;
            }
            kept.insert(uid, client);
            found.append({uid, fromUtf8(e_source_get_display_name(source)), sourceColour(source),
                          !e_client_is_readonly(E_CLIENT(client.client))});
        }
        g_list_free_full(sources, g_object_unref);
        for (const Client &client : std::as_const(clients))
            drop(client);
        clients = kept;
        QMutexLocker lock(&mutex);
        calendars = found;
    }

    struct Opening {
        Worker *worker;
        QString uid;
    };

    void open(ESource *source, const QString &uid)
    {
        opening.insert(uid);
        e_cal_client_connect(source, E_CAL_CLIENT_SOURCE_TYPE_EVENTS, onlineWaitSeconds, cancellable,
                             [](GObject *, GAsyncResult *result, gpointer data) {
                                 std::unique_ptr<Opening> request(static_cast<Opening *>(data));
                                 GError *error = nullptr;
                                 EClient *client = e_cal_client_connect_finish(result, &error);
                                 // The error stays owned by this callback; opened() may read it
                                 // but must not free it.
                                 request->worker->opened(request->uid, client, error);
                                 g_clear_error(&error);
                             },
                             new Opening{this, uid});
    }

    void opened(const QString &uid, EClient *opened, GError *error)
    {
        // Removed whatever the outcome: run() waits at the end for this set to empty, and
        // followSources() would never try again a calendar left in it.
        opening.remove(uid);
        if (!opened) {
            if (!g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
                qInfo().noquote() << QStringLiteral("NYRO: calendar %1 not opened (%2)").arg(uid, fromUtf8(error->message));
            return;
        }
        Client result;
        result.client = E_CAL_CLIENT(opened);
        // The calendar may have been turned off, or the store closed, while the connection was
        // being made; the new client is then released at once.
        if (stopping || !wanted.contains(uid)) {
            drop(result);
            return;
        }
        // Floating times are expanded in the same zone that toQt() falls back to.
        e_cal_client_set_default_timezone(result.client, local);
        // A view of everything that says only what changes: the windows are read again on any change.
        GError *problem = nullptr;
        if (e_cal_client_get_view_sync(result.client, "#t", &result.view, cancellable, &problem)) {
            e_cal_client_view_set_flags(result.view, E_CAL_CLIENT_VIEW_FLAGS_NONE, nullptr);
            for (const char *signal : {"objects-added", "objects-modified", "objects-removed"}) {
                g_signal_connect(result.view, signal, G_CALLBACK(+[](ECalClientView *, gpointer, gpointer data) {
                    static_cast<Worker *>(data)->changed(false);
                }), this);
            }
            e_cal_client_view_start(result.view, &problem);
        }
        // Not fatal: the calendar is still read and written, but changes made by other programs
        // show only when something else causes a reading.
        if (problem) {
            qInfo().noquote() << QStringLiteral("NYRO: calendar changes not followed (%1)").arg(fromUtf8(problem->message));
            g_clear_error(&problem);
        }
        // Inserted before changed(), whose pass over the sources then finds the client and
        // publishes the calendar. Until that pass owns() answers false for it.
        clients.insert(uid, result);
        // The calendar's name, colour and access as the registry has them now.
        changed(true);
    }

    struct Reading {
        QString calendar;
        ICalTimezone *local;
        QList<Occurrence> *into;
    };

    // Called by libecal for each occurrence within the range, so a weekly event arrives once per
    // week with its own start and end.
    static gboolean instance(ICalComponent *component, ICalTime *start, ICalTime *end, gpointer data,
                             GCancellable *, GError **)
    {
        auto *reading = static_cast<Reading *>(data);
        Occurrence o;
        o.identifier = fromUtf8(i_cal_component_get_uid(component));
        o.title = fromUtf8(i_cal_component_get_summary(component));
        o.location = fromUtf8(i_cal_component_get_location(component));
        o.allDay = i_cal_time_is_date(start);
        o.start = toQt(start, reading->local);
        o.end = toQt(end, reading->local);
        o.calendar = reading->calendar;
        // An event with a missing or earlier end is kept as one of zero length.
        if (!o.end.isValid() || o.end < o.start)
            o.end = o.start;
        // The alarms are read by libical itself, as the calendar folder's are.
        auto *native = static_cast<icalcomponent *>(i_cal_object_get_native(I_CAL_OBJECT(component)));
        if (o.start.isValid() && native
            && icalcomponent_get_first_component(native, ICAL_VALARM_COMPONENT)) {
            // True only when the event neither repeats nor is a changed instance of a series.
            const bool once = !icalcomponent_get_first_property(native, ICAL_RRULE_PROPERTY)
                && !icalcomponent_get_first_property(native, ICAL_RDATE_PROPERTY)
                && !icalcomponent_get_first_property(native, ICAL_RECURRENCEID_PROPERTY);
            o.alarms = NyroICalendarFile::alarmTimes(NyroICalendarFile::alarmTriggers(native), o.start, o.end, once);
        }
        if (o.start.isValid())
            reading->into->append(o);
        // Returned for a skipped occurrence as well, since FALSE would end the expansion of this
        // calendar.
        return TRUE;
    }

    // Expands every window in every calendar, then hands the result over whole.
    void readWindows(bool settled = false)
    {
        // This local list hides the member set of the same name. It is a copy, so that the slow
        // expansion runs without the lock and events() is not held up.
        QList<Window> wanted;
        {
            QMutexLocker lock(&mutex);
            wanted = windows;
        }
        for (Window &window : wanted) {
            window.items.clear();
            for (auto it = clients.cbegin(); it != clients.cend() && !stopping; ++it) {
                Reading reading{it.key(), local, &window.items};
                e_cal_client_generate_instances_sync(it->client, time_t(window.from), time_t(window.to), cancellable,
                                                     &Worker::instance, &reading);
            }
            window.loaded = true;
        }
        {
            QMutexLocker lock(&mutex);
            // The ranges may have changed during the expansion, so results are matched by bounds:
            // a range dropped meanwhile is not revived, and one added meanwhile stays unloaded
            // until its own task runs.
            for (const Window &done : std::as_const(wanted)) {
                for (Window &window : windows) {
                    if (window.from == done.from && window.to == done.to)
                        window = done;
                }
            }
            // Done under the same lock that stores the new items, so no reader gets the saved
            // event both as pending and as read.
            if (settled)
                pending.clear();
        }
        announce();
    }

    void create(const QString &calendar, const QString &title, const QDateTime &start, const QDateTime &end)
    {
        // Looked up again although saveEvent() checked, because the calendar may have closed
        // before this task ran.
        const Client client = clients.value(calendar);
        QString problem;
        if (!client.client) {
            problem = QStringLiteral("The calendar is not available.");
        } else {
            const QString uid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
            const QByteArray text = NyroICalendarFile::newEvent(uid, title, start, end, QDateTime::currentDateTimeUtc());
            ICalComponent *whole = i_cal_component_new_from_string(text.constData());
            // EDS is given the inner event, not the calendar wrapped around it. Both objects are
            // references of their own and are released separately below.
            ICalComponent *event = whole ? i_cal_component_get_first_component(whole, I_CAL_VEVENT_COMPONENT) : nullptr;
            GError *error = nullptr;
            if (!event || !e_cal_client_create_object_sync(client.client, event, E_CAL_OPERATION_FLAG_NONE, nullptr,
                                                           cancellable, &error))
                problem = error ? fromUtf8(error->message) : QStringLiteral("The event could not be written.");
            g_clear_error(&error);
            if (event)
                g_object_unref(event);
            if (whole)
                g_object_unref(whole);
        }
        if (problem.isEmpty()) {
            readWindows(true);
            return;
        }
        {
            // The provisional event goes before either handler is queued, so a call to events()
            // from them no longer returns it.
            QMutexLocker lock(&mutex);
            pending.clear();
        }
        fail(problem);
        announce();
    }
};

NyroEdsEventStore::NyroEdsEventStore() : d(std::make_unique<Worker>()) {}

// Defined here, where Worker is a complete type, as unique_ptr needs for deleting it. It blocks
// until the thread has ended.
NyroEdsEventStore::~NyroEdsEventStore() = default;

NyroEdsEventStore::State NyroEdsEventStore::state() const
{
    QMutexLocker lock(&d->mutex);
    return d->state;
}

bool NyroEdsEventStore::owns(const QString &calendarIdentifier) const
{
    QMutexLocker lock(&d->mutex);
    return std::any_of(d->calendars.cbegin(), d->calendars.cend(),
                       [&](const Calendar &c) { return c.identifier == calendarIdentifier; });
}

// Full access needs at least one open calendar; a ready registry whose calendars are still
// connecting counts as not determined.
NyroEventStore::Access NyroEdsEventStore::access() const
{
    QMutexLocker lock(&d->mutex);
    return d->state == State::ready && !d->calendars.isEmpty() ? Access::FullAccess : Access::NotDetermined;
}

std::optional<QString> NyroEdsEventStore::requestAccess() { return std::nullopt; }

QUrl NyroEdsEventStore::accessSettingsUrl() const { return {}; }

// Answers at once with what is known and leaves the reading of a new range to the worker; the
// change handler tells when to ask again. An invalid or empty range registers nothing.
QList<NyroEventStore::Occurrence> NyroEdsEventStore::events(const QDateTime &start, const QDateTime &end) const
{
    QList<Occurrence> result;
    if (!start.isValid() || !end.isValid() || start >= end)
        return result;
    const qint64 from = start.toSecsSinceEpoch();
    const qint64 to = end.toSecsSinceEpoch();
    bool known = false;
    {
        QMutexLocker lock(&d->mutex);
        QList<Occurrence> seen;
        for (const Window &window : std::as_const(d->windows)) {
            // An exact match replaces what an overlapping range lent earlier in the loop.
            // Otherwise the first range with something to offer is used alone, as joining several
            // would repeat events.
            if (window.from == from && window.to == to) {
                known = true;
                if (window.loaded)
                    seen = window.items;
            } else if (window.loaded && !(window.from == from && window.to == to) && seen.isEmpty()) {
                // Until this window is read, what an overlapping one knows of it.
                for (const Occurrence &o : window.items) {
                    // The range includes its start and excludes its end. For 10:00 to 11:00, an
                    // event from 09:00 to 10:00 is out, one of zero length at 10:00 is in, and one
                    // starting at 11:00 is out.
                    if (o.start < end && (o.end > start || (o.end == o.start && o.start >= start)))
                        seen.append(o);
                }
            }
        }
        result = seen;
        for (const Occurrence &o : std::as_const(d->pending)) {
            if (o.start < end && o.end > start)
                result.append(o);
        }
        if (!known) {
            d->windows.append({from, to, false, {}});
            // The range registered longest ago goes first, however recently it was used; asked for
            // again, it counts as new.
            while (d->windows.size() > keptWindows)
                d->windows.removeFirst();
        }
    }
    if (!known) {
        // The plain pointer stays valid, since the worker's destructor joins the thread that runs
        // its tasks. A task posted before the registry is ready waits in the context until the
        // loop starts.
        Worker *worker = d.get();
        d->post([worker] {
            if (worker->registry)
                worker->readWindows();
        });
    }
    return result;
}

QList<NyroEventStore::Calendar> NyroEdsEventStore::calendars() const
{
    QMutexLocker lock(&d->mutex);
    return d->calendars;
}

std::optional<NyroEventStore::Calendar> NyroEdsEventStore::defaultCalendarForNewEvents() const
{
    QMutexLocker lock(&d->mutex);
    // Picks the first writable calendar in the published order; a default chosen in EDS itself is
    // not consulted.
    for (const Calendar &calendar : std::as_const(d->calendars)) {
        if (calendar.writable)
            return calendar;
    }
    return std::nullopt;
}

// An empty result means the event was accepted, not yet written. A failure to write is reported
// later through the failure handler.
std::optional<QString> NyroEdsEventStore::saveEvent(const QString &calendarIdentifier, const QString &title,
                                                    const QDateTime &start, const QDateTime &end)
{
    if (!owns(calendarIdentifier))
        return QStringLiteral("The calendar is not available.");
    {
        QMutexLocker lock(&d->mutex);
        // Recorded before the task is posted; the other way round, the worker could finish and
        // clear the list first, leaving this entry behind. With two entries waiting, the next is
        // named "pending-2".
        d->pending.append({QStringLiteral("pending-") + QString::number(d->pending.size()), title, start, end, false,
                           QString(), calendarIdentifier});
    }
    Worker *worker = d.get();
    d->post([worker, calendarIdentifier, title, start, end] { worker->create(calendarIdentifier, title, start, end); });
    return std::nullopt;
}

void NyroEdsEventStore::setChangeHandler(std::function<void()> handler)
{
    // The handler is looked up on delivery, so a replacement also receives announcements already
    // queued.
    QMutexLocker lock(&d->mutex);
    d->onChange = std::move(handler);
}

void NyroEdsEventStore::setFailureHandler(std::function<void(const QString &)> handler)
{
    QMutexLocker lock(&d->mutex);
    d->onFailure = std::move(handler);
}

// NyroEdsModule::create() looks this function up by its name, so the two must change together. The
// caller owns the store.
NyroEventStore *nyroCreateEdsEventStore() { return new NyroEdsEventStore(); }
