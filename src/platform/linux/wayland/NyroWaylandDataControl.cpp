/*
 * Reads and sets the Wayland clipboard through the wlr data-control protocol, on a display
 * connection apart from Qt's. Connecting makes two round trips on the caller's thread, then hands
 * the link to a clipboard thread whose socket notifier dispatches the compositor's events. Those
 * events keep the current offer; reading asks its owner to write into a pipe, while our own copy
 * is answered from memory. The link has no lock, so once the thread runs its state belongs to that
 * thread, and only the change signal is posted to the application's.
 */
#include "platform/linux/wayland/NyroWaylandDataControl.h"

#include "wlr-data-control-unstable-v1-client-protocol.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>

#include <wayland-client.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

namespace {
// An offer's MIME types, as its owner announced them.
struct Offer {
    zwlr_data_control_offer_v1 *offer = nullptr;
    QList<QByteArray> types;
};

// The protocol object goes first: its listener holds this Offer as data, so no event may reach it
// once the memory is freed.
void destroyOffer(Offer *offer)
{
    if (!offer)
        return;
    zwlr_data_control_offer_v1_destroy(offer->offer);
    delete offer;
}

// Waits for the descriptor until the deadline; false at the deadline.
bool waitFor(int fd, short events, const QDeadlineTimer &deadline)
{
    // Polls in slices of at most a second: with 2500 ms left it waits 1000, 1000 and 500. A
    // deadline that never expires reports -1 and also polls by the second. An interrupted poll
    // goes round again with the time that is left; any other failure answers false like the
    // deadline. A hang-up counts as ready, and the caller's next read or write finds out.
    for (;;) {
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            return false;
        pollfd p{fd, events, 0};
        const int ready = ::poll(&p, 1, int(qMin<qint64>(left < 0 ? 1000 : left, 1000)));
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}
} // namespace

// The connection and the clipboard's state, passed as a raw pointer to the listeners and to calls
// queued on the thread. It must therefore stay at one address and outlive the thread.
struct NyroWaylandDataControl::Link {
    wl_display *display = nullptr;
    wl_registry *registry = nullptr;
    wl_seat *seat = nullptr;
    zwlr_data_control_manager_v1 *manager = nullptr;
    zwlr_data_control_device_v1 *device = nullptr;
    // The offer announced last, which the next selection event names; and the selection.
    Offer *announced = nullptr;
    Offer *selection = nullptr;
    // Our own copy while it is the clipboard's.
    zwlr_data_control_source_v1 *source = nullptr;
    // What send() and own() answer from; filled and emptied together with `source`.
    QList<Entry> entries;
    // Selections before this is set (the one at start) are not changes.
    bool ready = false;
    // Called on the thread that dispatches events, so it has to do its own hand-over to another
    // one.
    std::function<void()> changed;
    // Bytes taken from pipes during the current read(), refused transfers included; zero for our
    // own copy.
    qsizetype bytesRead = 0;

    // Also cleans up after a failed connect, when later members are still null. The display goes
    // last, since destroying the other objects needs the connection.
    ~Link()
    {
        destroyOffer(announced);
        destroyOffer(selection);
        if (source)
            zwlr_data_control_source_v1_destroy(source);
        if (device)
            zwlr_data_control_device_v1_destroy(device);
        if (manager)
            zwlr_data_control_manager_v1_destroy(manager);
        if (seat)
            wl_seat_destroy(seat);
        if (registry)
            wl_registry_destroy(registry);
        if (display)
            wl_display_disconnect(display);
    }

    // --- Listeners

    static void global(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t)
    {
        auto *link = static_cast<Link *>(data);
        // Version 1: the clipboard alone, without the primary selection's offers of version 2.
        if (!link->manager && std::strcmp(interface, zwlr_data_control_manager_v1_interface.name) == 0)
            link->manager = static_cast<zwlr_data_control_manager_v1 *>(
                wl_registry_bind(registry, name, &zwlr_data_control_manager_v1_interface, 1));
        else if (!link->seat && std::strcmp(interface, wl_seat_interface.name) == 0)
            link->seat = static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    }
    // Needs no action, but libwayland aborts on an event whose handler is null, so the slot is
    // filled.
    static void globalRemove(void *, wl_registry *, uint32_t) {}
    static constexpr wl_registry_listener registryListener{global, globalRemove};

    static void offerType(void *data, zwlr_data_control_offer_v1 *, const char *type)
    {
        static_cast<Offer *>(data)->types.append(QByteArray(type));
    }
    static constexpr zwlr_data_control_offer_v1_listener offerListener{offerType};

    // A new offer comes before its types, and the selection event that names it comes after them.
    // The Offer is on the heap because the listener keeps its address while ownership moves from
    // `announced` to `selection`. An offer no selection took up is dropped when the next one
    // arrives.
    static void dataOffer(void *data, zwlr_data_control_device_v1 *, zwlr_data_control_offer_v1 *offer)
    {
        auto *link = static_cast<Link *>(data);
        destroyOffer(link->announced);
        link->announced = new Offer{offer, {}};
        zwlr_data_control_offer_v1_add_listener(offer, &offerListener, link->announced);
    }
    // Makes the announced offer the selection, its list of types now complete. A null offer means
    // the clipboard is empty, and `selection` stays null. An offer that is not the announced one
    // has no known types, so it is destroyed rather than kept. Our own copies are reported as
    // changes too.
    static void selectionEvent(void *data, zwlr_data_control_device_v1 *, zwlr_data_control_offer_v1 *offer)
    {
        auto *link = static_cast<Link *>(data);
        destroyOffer(link->selection);
        link->selection = nullptr;
        if (offer && link->announced && link->announced->offer == offer)
            link->selection = std::exchange(link->announced, nullptr);
        else if (offer)
            zwlr_data_control_offer_v1_destroy(offer);
        if (link->ready && link->changed)
            link->changed();
    }
    static void finished(void *data, zwlr_data_control_device_v1 *device)
    {
        // The seat went away: no more copies to hear.
        auto *link = static_cast<Link *>(data);
        zwlr_data_control_device_v1_destroy(device);
        // Keeps the destructor from destroying the device twice and makes setSelection() do
        // nothing from here on.
        link->device = nullptr;
    }
    static void primarySelection(void *, zwlr_data_control_device_v1 *, zwlr_data_control_offer_v1 *) {}
    static constexpr zwlr_data_control_device_v1_listener deviceListener{dataOffer, selectionEvent, finished,
                                                                        primarySelection};

    // Another program pastes our copy: the first entry of the type asked for is written. A source
    // already replaced, or a type we don't hold, gets no bytes; closing the descriptor then ends
    // the reader's wait. Writing holds up the clipboard thread.
    static void send(void *data, zwlr_data_control_source_v1 *source, const char *type, int32_t fd)
    {
        auto *link = static_cast<Link *>(data);
        if (source == link->source) {
            for (const Entry &entry : std::as_const(link->entries)) {
                if (entry.first == type) {
                    link->write(fd, entry.second);
                    break;
                }
            }
        }
        ::close(fd);
    }
    static void cancelled(void *data, zwlr_data_control_source_v1 *source)
    {
        // Another copy took the clipboard.
        auto *link = static_cast<Link *>(data);
        // setSelection() stores the new source before the old one's cancellation arrives, so a
        // late cancellation must not clear the new entries. The cancelled source itself is
        // destroyed in either case.
        if (source == link->source) {
            link->source = nullptr;
            link->entries.clear();
        }
        zwlr_data_control_source_v1_destroy(source);
    }
    static constexpr zwlr_data_control_source_v1_listener sourceListener{send, cancelled};

    // --- Work, on the clipboard thread

    void dispatch()
    {
        // libwayland refuses to prepare a read while events are queued, so they are dispatched
        // first. After a successful prepare, exactly one of read or cancel must follow.
        while (wl_display_prepare_read(display) != 0)
            wl_display_dispatch_pending(display);
        pollfd p{wl_display_get_fd(display), POLLIN, 0};
        // Polls without waiting, since the notifier may fire for data that was already read, and a
        // read would then block the thread.
        if (::poll(&p, 1, 0) > 0)
            wl_display_read_events(display);
        else
            wl_display_cancel_read(display);
        wl_display_dispatch_pending(display);
        // Sends the requests that listeners made while the events were dispatched.
        wl_display_flush(display);
    }

    // Goes on after partial writes, and waits for room when the pipe is full until the deadline.
    // It counts on SIGPIPE being blocked on this thread, so that a closed reader shows as an
    // error.
    void write(int fd, const QByteArray &bytes)
    {
        const QDeadlineTimer deadline(timeoutMs);
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (n > 0) {
                done += n;
            } else if (n < 0 && errno == EAGAIN) {
                if (!waitFor(fd, POLLOUT, deadline))
                    return;
            } else if (n < 0 && errno != EINTR) {
                return; // the reader went away
            }
        }
    }

    // The bytes of the selection under `type`; none when the owner gives up, takes too long or sends more
    // than `limit` (or what `tooMuch` refuses).
    std::optional<QByteArray> receive(const QByteArray &type, qsizetype limit, const QDeadlineTimer &deadline,
                                      const std::function<bool(const QByteArray &)> &tooMuch = {})
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
            return std::nullopt;
        // No events are dispatched until receive() returns, so the selection cannot be replaced
        // and its offer freed meanwhile.
        zwlr_data_control_offer_v1_receive(selection->offer, type.constData(), fds[1]);
        // The owner hears of the request only once it is flushed. Our copy of the write end must
        // then be closed, or the read below would never see the end of the data.
        wl_display_flush(display);
        ::close(fds[1]);
        QByteArray bytes;
        char piece[64 * 1024];
        std::optional<QByteArray> result;
        for (;;) {
            const ssize_t n = ::read(fds[0], piece, sizeof piece);
            if (n == 0) {
                // Only the end of the data sets the result; every other way out of the loop leaves
                // it empty, so a partial copy is never returned.
                result = std::move(bytes);
                break;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno == EAGAIN) {
                if (!waitFor(fds[0], POLLIN, deadline))
                    break;
                continue;
            }
            if (n < 0)
                break;
            bytes.append(piece, n);
            bytesRead += n;
            // Checked after each piece, so up to 64 KiB more than the limit may be held for a
            // moment. Exactly `limit` bytes pass: with a limit of 64, the 65th byte refuses the
            // transfer.
            if (bytes.size() > limit || (tooMuch && tooMuch(bytes)))
                break;
        }
        // Closed early, the owner's next write fails and it stops.
        ::close(fds[0]);
        return result;
    }

    // Answers with withheld, text or an image, in that order of preference. It blocks while the
    // owner writes, and must run on the thread that dispatches events, since those replace and
    // free `selection`.
    NyroClipboardContent read(const NyroClipboardRequest &request)
    {
        using Kind = NyroClipboardContent::Kind;
        NyroClipboardContent content;
        bytesRead = 0;
        if (source)
            return own(request);
        if (!selection)
            return content;
        const QList<QByteArray> &types = selection->types;
        // A password manager's copy is passed over without asking for it.
        if (types.contains(concealedType)) {
            content.kind = Kind::withheld;
            return content;
        }
        // One deadline for the whole read: time spent on the hint is no longer there for the text
        // or image.
        const QDeadlineTimer deadline(timeoutMs);
        const QByteArray hintType = NyroPasteboard::passwordHintType.toLatin1();
        if (types.contains(hintType)) {
            const std::optional<QByteArray> hint = receive(hintType, 64, deadline);
            if (hint && hint->trimmed() == NyroPasteboard::passwordHintSecret) {
                content.kind = Kind::withheld;
                return content;
            }
        }
        // The first type in our order that is offered decides. If its transfer fails or the text
        // is too long, neither another text type nor an image is tried.
        for (const QByteArray &type : textTypes()) {
            if (!types.contains(type))
                continue;
            const bool latin1 = type == "STRING";
            const qsizetype longest = request.longestCharacters;
            // Two limits: for 1000 characters the transfer stops beyond 64000 bytes, or earlier,
            // once the bytes so far hold more than 1000 characters.
            const std::optional<QByteArray> bytes =
                receive(type, longest * 64, deadline, [&](const QByteArray &sofar) {
                    return latin1 ? NyroPasteboard::exceedsCharacters(QString::fromLatin1(sofar), longest)
                                  : NyroPasteboard::exceedsCharactersInUtf8(sofar, longest);
                });
            if (!bytes)
                return content;
            QString text = latin1 ? QString::fromLatin1(*bytes) : QString::fromUtf8(*bytes);
            if (!NyroPasteboard::exceedsCharacters(text, longest)) {
                content.kind = Kind::text;
                content.text = std::move(text);
            }
            return content;
        }
        if (request.largestImageBytes <= 0)
            return content;
        // PNG when offered, else the first other image kind.
        QByteArray image;
        for (const QByteArray &type : types) {
            // From jpeg, png, bmp the jpeg is taken first, the png replaces it, and the bmp is
            // passed over because an image is already chosen.
            if (type == "image/png" || (image.isEmpty() && type.startsWith("image/")))
                image = type;
        }
        if (image.isEmpty())
            return content;
        // A copy one byte over the limit is given up as soon as that byte comes.
        std::optional<QByteArray> bytes = receive(image, request.largestImageBytes, deadline);
        if (!bytes)
            return content;
        // An image is told by `image` and `imageType`; `kind` is left as it was.
        content.image = std::move(*bytes);
        content.imageType = QString::fromLatin1(image);
        return content;
    }

    // Our own copy, answered from what we hold: asking the compositor would have it ask this very thread.
    NyroClipboardContent own(const NyroClipboardRequest &request) const
    {
        NyroClipboardContent content;
        // As in read(), the first text type we hold decides, and text that is too long ends the
        // search without trying the images.
        for (const QByteArray &type : textTypes()) {
            for (const Entry &entry : entries) {
                if (entry.first != type)
                    continue;
                // Entries are read as UTF-8 under every type, "STRING" included, unlike another
                // program's.
                QString text = QString::fromUtf8(entry.second);
                if (!NyroPasteboard::exceedsCharacters(text, request.longestCharacters)) {
                    content.kind = NyroClipboardContent::Kind::text;
                    content.text = std::move(text);
                }
                return content;
            }
        }
        for (const Entry &entry : entries) {
            // Takes the first image that fits, without preferring PNG; one over the limit is
            // passed over for the next.
            if (entry.first.startsWith("image/") && entry.second.size() <= request.largestImageBytes) {
                content.image = entry.second;
                content.imageType = QString::fromLatin1(entry.first);
                break;
            }
        }
        return content;
    }

    // Runs on the clipboard thread. All types must be offered before the source becomes the
    // selection, as the protocol refuses later ones.
    void setSelection(QList<Entry> list)
    {
        if (!device)
            return;
        zwlr_data_control_source_v1 *made = zwlr_data_control_manager_v1_create_data_source(manager);
        zwlr_data_control_source_v1_add_listener(made, &sourceListener, this);
        for (const Entry &entry : list)
            zwlr_data_control_source_v1_offer(made, entry.first.constData());
        // The old source is told it was cancelled and destroyed then.
        source = made;
        entries = std::move(list);
        zwlr_data_control_device_v1_set_selection(device, made);
        wl_display_flush(display);
    }
};

// In order of preference, for reading and for our own copy alike. "STRING" comes last because
// read() decodes it as Latin-1, which has few characters.
QList<QByteArray> NyroWaylandDataControl::textTypes()
{
    return {QByteArrayLiteral("text/plain;charset=utf-8"), QByteArrayLiteral("UTF8_STRING"),
            QByteArrayLiteral("text/plain"), QByteArrayLiteral("TEXT"), QByteArrayLiteral("STRING")};
}

std::unique_ptr<NyroWaylandDataControl> NyroWaylandDataControl::connectToCompositor()
{
    auto link = std::make_unique<Link>();
    link->display = wl_display_connect(nullptr);
    if (!link->display)
        return nullptr;
    link->registry = wl_display_get_registry(link->display);
    wl_registry_add_listener(link->registry, &Link::registryListener, link.get());
    // The first round trip brings the globals. Without the manager or a seat there is no data
    // control here, and the link's destructor undoes what was made.
    if (wl_display_roundtrip(link->display) < 0 || !link->manager || !link->seat)
        return nullptr;
    link->device = zwlr_data_control_manager_v1_get_data_device(link->manager, link->seat);
    zwlr_data_control_device_v1_add_listener(link->device, &Link::deviceListener, link.get());
    // The clipboard as it is at start arrives now; it is no change.
    if (wl_display_roundtrip(link->display) < 0)
        return nullptr;
    link->ready = true;

    std::unique_ptr<NyroWaylandDataControl> control(new NyroWaylandDataControl);
    // Moving the pointer leaves the Link where it is, so the address given to the listeners stays
    // good.
    control->m_link = std::move(link);
    QPointer<NyroWaylandDataControl> self(control.get());
    // Runs on the clipboard thread and only posts. `self` is tested when the call runs on the
    // application's thread, since the object may be gone by then.
    control->m_link->changed = [self] {
        QMetaObject::invokeMethod(
            qApp,
            [self] {
                if (self)
                    emit self->changed();
            },
            Qt::QueuedConnection);
    };
    control->m_thread = new QThread;
    control->m_thread->setObjectName(QStringLiteral("nyro-clipboard"));
    // Has no parent, since an object with one cannot be moved to another thread. Calls queued on
    // it run on the clipboard thread.
    control->m_host = new QObject;
    control->m_host->moveToThread(control->m_thread);
    Link *raw = control->m_link.get();
    QThread *thread = control->m_thread;
    // With m_host as context this runs on the new thread, where the notifier has to be created to
    // be served by that thread's event loop.
    QObject::connect(thread, &QThread::started, control->m_host, [raw, thread] {
        // A reader that closes its end early must not end the program: the write fails instead.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        // The mask holds for this thread alone; the rest of the program keeps its own handling of
        // SIGPIPE.
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        auto *notifier = new QSocketNotifier(wl_display_get_fd(raw->display), QSocketNotifier::Read);
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [raw, notifier] {
            raw->dispatch();
            if (wl_display_get_error(raw->display) != 0)
                notifier->setEnabled(false); // the compositor went away: nothing more to hear
        });
        // Deleted on its own thread as that ends, before the link closes the descriptor it
        // watches.
        QObject::connect(thread, &QThread::finished, notifier, [notifier] { delete notifier; }, Qt::DirectConnection);
        // Events that came in before the notifier watched.
        raw->dispatch();
    });
    // From here on the link belongs to the clipboard thread.
    thread->start();
    return control;
}

NyroWaylandDataControl::~NyroWaylandDataControl()
{
    // A read in progress ends at its own deadline.
    m_thread->quit();
    // Queued calls and the notifier hold raw pointers to the link, so the thread must have ended
    // before anything is freed. Copies still queued are dropped with m_host.
    m_thread->wait();
    delete m_host;
    delete m_thread;
}

// Runs on the calling thread, without the hop that setSelection() makes, so it has to be called on
// the clipboard thread.
NyroClipboardContent NyroWaylandDataControl::read(const NyroClipboardRequest &request)
{
    NyroClipboardContent content = m_link->read(request);
    m_lastBytesRead = m_link->bytesRead;
    return content;
}

// Returns at once; the copy becomes the clipboard's when the clipboard thread gets to it, after
// any read in progress. The raw link stays valid because the destructor waits for that thread.
void NyroWaylandDataControl::setSelection(QList<Entry> entries)
{
    Link *link = m_link.get();
    QMetaObject::invokeMethod(m_host, [link, entries = std::move(entries)]() mutable { link->setSelection(std::move(entries)); },
                              Qt::QueuedConnection);
}
