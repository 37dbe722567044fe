/*
 * Answers calendar questions from a copy guarded by a mutex and leaves the D-Bus work to a link
 * object on a worker thread. events() adds an unknown window to the shared list and posts a read;
 * the link fills the window, and announce() brings the change handler to the thread of mainSide.
 * saveEvent() takes the same route, with a pending entry standing in until the link has read the
 * calendars again or reported a failure.
 */
#include "platform/linux/calendar/NyroEdsEventStore.h"

#include "platform/linux/calendar/NyroEdsLink.h"

#include <algorithm>

NyroEdsEventStore::Shared::Shared()
{
    thread.setObjectName(QStringLiteral("nyro-eds"));
    link = new NyroEdsLink(this);
    // Moved before the thread starts and before start() is posted, so the timer and bus connection
    // made there belong to the worker.
    link->moveToThread(&thread);
    thread.start();
    post([this] { link->start(); });
}

NyroEdsEventStore::Shared::~Shared()
{
    // The link goes on its own thread, before the loop ends: its calls and signals go with it.
    QObject::connect(link, &QObject::destroyed, [this] { thread.quit(); });
    link->deleteLater();
    // Blocks until the loop has ended, so the worker can no longer touch the mutex and lists when
    // they are destroyed.
    thread.wait();
}

void NyroEdsEventStore::Shared::post(std::function<void()> task)
{
    // The link is the context object: the task runs on its thread and is dropped if the link is
    // deleted first.
    QMetaObject::invokeMethod(link, std::move(task), Qt::QueuedConnection);
}

void NyroEdsEventStore::Shared::announce()
{
    QMetaObject::invokeMethod(&mainSide, [this] {
        std::function<void()> handler;
        {
            // The handler is copied out and called without the lock, since it may call events()
            // and so need the same mutex.
            QMutexLocker lock(&mutex);
            handler = onChange;
        }
        if (handler)
            handler();
    }, Qt::QueuedConnection);
}

void NyroEdsEventStore::Shared::fail(const QString &text)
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

NyroEdsEventStore::NyroEdsEventStore() : d(std::make_unique<Shared>()) {}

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

NyroEventStore::Access NyroEdsEventStore::access() const
{
    QMutexLocker lock(&d->mutex);
    return d->state == State::ready && !d->calendars.isEmpty() ? Access::FullAccess : Access::NotDetermined;
}

std::optional<QString> NyroEdsEventStore::requestAccess() { return std::nullopt; }

QUrl NyroEdsEventStore::accessSettingsUrl() const { return {}; }

QList<NyroEventStore::Occurrence> NyroEdsEventStore::events(const QDateTime &start, const QDateTime &end) const
{
    QList<Occurrence> result;
    if (!start.isValid() || !end.isValid() || start >= end)
        return result;
    // Windows are keyed by whole seconds, so requests that differ only in milliseconds share one
    // entry.
    const qint64 from = start.toSecsSinceEpoch();
    const qint64 to = end.toSecsSinceEpoch();
    bool known = false;
    {
        QMutexLocker lock(&d->mutex);
        QList<Occurrence> seen;
        for (const NyroEdsWindow &window : std::as_const(d->windows)) {
            if (window.from == from && window.to == to) {
                // An entry in the list, loaded or not, is enough to keep a second read from being
                // posted.
                known = true;
                if (window.loaded)
                    seen = window.items;
            } else if (window.loaded && seen.isEmpty()) {
                // Until this window is read, what an overlapping one knows of it.
                for (const Occurrence &o : window.items) {
                    // For a window from 10:00 to 11:00, an event ending at 10:00 or starting at
                    // 11:00 is left out, while one of zero length at 10:00 is kept.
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
            // The window added first goes first, however recently it was used: with three kept, a
            // fourth pushes out the oldest entry.
            while (d->windows.size() > keptWindows)
                d->windows.removeFirst();
        }
    }
    if (!known) {
        NyroEdsLink *link = d->link;
        d->post([link] { link->readWindows(); });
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
    for (const Calendar &calendar : std::as_const(d->calendars)) {
        if (calendar.writable)
            return calendar;
    }
    return std::nullopt;
}

std::optional<QString> NyroEdsEventStore::saveEvent(const QString &calendarIdentifier, const QString &title,
                                                    const QDateTime &start, const QDateTime &end)
{
    if (!owns(calendarIdentifier))
        return QStringLiteral("The calendar is not available.");
    {
        QMutexLocker lock(&d->mutex);
        // A placeholder that events() shows at once. Its identifier is numbered by the list's
        // present size, pending-0 for the first; the real UID is made in the link's create().
        d->pending.append({QStringLiteral("pending-") + QString::number(d->pending.size()), title, start, end, false,
                           QString(), calendarIdentifier});
    }
    NyroEdsLink *link = d->link;
    d->post([link, calendarIdentifier, title, start, end] { link->create(calendarIdentifier, title, start, end); });
    return std::nullopt;
}

void NyroEdsEventStore::setChangeHandler(std::function<void()> handler)
{
    QMutexLocker lock(&d->mutex);
    d->onChange = std::move(handler);
}

void NyroEdsEventStore::setFailureHandler(std::function<void(const QString &)> handler)
{
    QMutexLocker lock(&d->mutex);
    d->onFailure = std::move(handler);
}
