/*
 * Fetches the current CLIPBOARD selection from its owner over a blocking X connection and returns
 * text, undecoded image bytes, a withheld mark or nothing. read() connects when needed, checks who
 * owns the selection, learns the offered targets and then asks for the password hint, a text or an
 * image under one shared deadline. Data arrives in one property on a hidden window, so transfers
 * must run one after another and calls to read() must not overlap. readBytes() takes data that is
 * there at once and leaves piecewise transfers to readIncrementally(). Window and atoms belong to
 * the connection and are renewed with it.
 */
#include "platform/linux/x11/NyroX11SelectionReader.h"

#include "platform/NyroPasteboard.h"

#include <QDeadlineTimer>

#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <xcb/xcb.h>

// Atom numbers are given out by the server and mean nothing on another one, so they are interned
// anew for each connection.
struct NyroX11SelectionReader::Atoms {
    xcb_atom_t clipboard = XCB_ATOM_NONE;
    xcb_atom_t utf8 = XCB_ATOM_NONE;
    xcb_atom_t plainUtf8 = XCB_ATOM_NONE;
    xcb_atom_t targets = XCB_ATOM_NONE;
    xcb_atom_t incr = XCB_ATOM_NONE;
    xcb_atom_t property = XCB_ATOM_NONE;
    xcb_atom_t png = XCB_ATOM_NONE;
    xcb_atom_t passwordHint = XCB_ATOM_NONE;
    xcb_atom_t wmClass = XCB_ATOM_NONE;
    xcb_atom_t clientLeader = XCB_ATOM_NONE;
};

namespace {
// Frees an XCB reply, which the caller owns, at the end of the scope, on early returns too. Keep
// it a local: a copy would free the same reply twice.
template <typename Reply> struct Freed {
    Reply *reply;
    ~Freed() { std::free(reply); }
    Reply *operator->() const { return reply; }
    explicit operator bool() const { return reply != nullptr; }
};

// Creates the atom if the server does not know it yet; without a reply the result is
// XCB_ATOM_NONE.
xcb_atom_t intern(xcb_connection_t *connection, const char *name)
{
    Freed<xcb_intern_atom_reply_t> reply{
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr)};
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The next event that `wanted` accepts, others dropped; null at the deadline or on a broken connection.
template <typename Wanted>
xcb_generic_event_t *waitFor(xcb_connection_t *connection, const QDeadlineTimer &deadline, Wanted wanted)
{
    // Queued events are looked at before the deadline, so an answer that has already arrived
    // counts even when time is up. Dropped events are gone for good: nothing a later step needs
    // may be refused here. The caller frees the event it gets.
    for (;;) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            if (wanted(event))
                return event;
            std::free(event);
        }
        if (xcb_connection_has_error(connection))
            return nullptr;
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            return nullptr;
        // Sleeps at most a second at a time and then looks again: 2500 ms left become waits of
        // 1000, 1000 and 500. Callers flush their requests first, or the owner would not have been
        // asked yet.
        pollfd fd{xcb_get_file_descriptor(connection), POLLIN, 0};
        ::poll(&fd, 1, int(qMin<qint64>(left, 1000)));
    }
}

// A SelectionNotify is sent by the owner through the server, which sets the top bit; without the
// mask 0x9f would not match 31.
uint8_t eventType(const xcb_generic_event_t *event) { return event->response_type & 0x7f; }

// The part of `bytes` made of whole UTF-8 sequences, so a cut in the middle of one is not miscounted.
QByteArrayView wholeSequences(const QByteArray &bytes)
{
    // Steps back over continuation bytes to the last lead byte and keeps the sequence if it is
    // complete. For a text ending in E2 82, the second step finds E2, which needs 3 bytes but has
    // 2, so both are cut; with AC behind them the third step keeps everything. If the last four
    // bytes are all continuation bytes, the text is not valid UTF-8 and is returned uncut.
    qsizetype i = bytes.size();
    for (int back = 1; back <= 4 && i > 0; ++back) {
        const auto byte = uchar(bytes.at(--i));
        if ((byte & 0xc0) == 0x80)
            continue;
        const int length = byte < 0x80 ? 1 : byte >= 0xf0 ? 4 : byte >= 0xe0 ? 3 : byte >= 0xc0 ? 2 : 1;
        return QByteArrayView(bytes).first(back >= length ? bytes.size() : i);
    }
    return bytes;
}

bool exceeds(const QByteArray &bytes, bool utf8, qsizetype longestCharacters)
{
    // Latin-1 has one byte per character, so a cut cannot split one.
    const QString text = utf8 ? QString::fromUtf8(wholeSequences(bytes)) : QString::fromLatin1(bytes);
    return NyroPasteboard::exceedsCharacters(text, longestCharacters);
}
} // namespace

NyroX11SelectionReader::NyroX11SelectionReader() = default;

NyroX11SelectionReader::~NyroX11SelectionReader() { disconnect(); }

void NyroX11SelectionReader::disconnect()
{
    // A connection that failed to open must be released as well. Clearing the members makes a
    // second call harmless and lets available() start afresh.
    if (m_connection)
        xcb_disconnect(m_connection);
    m_connection = nullptr;
    m_window = 0;
    m_atoms.reset();
}

bool NyroX11SelectionReader::available()
{
    // A working connection is reused. One that broke, as when the X server went away, is dropped
    // and opened anew, so a later read can succeed again.
    if (m_connection && !xcb_connection_has_error(m_connection))
        return true;
    disconnect();
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    m_connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(m_connection)) {
        disconnect();
        return false;
    }
    m_atoms = std::make_unique<Atoms>();
    m_atoms->clipboard = intern(m_connection, "CLIPBOARD");
    m_atoms->utf8 = intern(m_connection, "UTF8_STRING");
    m_atoms->plainUtf8 = intern(m_connection, "text/plain;charset=utf-8");
    m_atoms->targets = intern(m_connection, "TARGETS");
    m_atoms->incr = intern(m_connection, "INCR");
    m_atoms->property = intern(m_connection, "NYRO_SELECTION");
    m_atoms->png = intern(m_connection, "image/png");
    m_atoms->passwordHint = intern(m_connection, NyroPasteboard::passwordHintType.toLatin1().constData());
    m_atoms->wmClass = intern(m_connection, "WM_CLASS");
    m_atoms->clientLeader = intern(m_connection, "WM_CLIENT_LEADER");
    if (!createWindow()) {
        disconnect();
        return false;
    }
    return true;
}

// An unmapped window to receive the text on; replaced after an abandoned incremental transfer so
// that its owner sees the window vanish and stops sending.
bool NyroX11SelectionReader::createWindow()
{
    if (m_window)
        xcb_destroy_window(m_connection, m_window);
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    if (!screen)
        return false;
    m_window = xcb_generate_id(m_connection);
    // Incremental transfers announce their pieces by property changes; without this mask
    // readIncrementally() would wait for them until the deadline. SelectionNotify comes without a
    // mask.
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    xcb_flush(m_connection);
    return true;
}

NyroClipboardContent NyroX11SelectionReader::read(const NyroClipboardRequest &request)
{
    using Kind = NyroClipboardContent::Kind;
    NyroClipboardContent content;
    // Reset before the first way out, so a read that gets nowhere does not report the bytes of the
    // one before.
    m_lastBytesRead = 0;
    if (!available())
        return content;
    // Leftovers of an earlier read that gave up.
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection))
        std::free(event);

    // A program on the never list is not asked for anything.
    if (!request.neverFrom.isEmpty() && NyroPasteboard::isNeverFrom(ownerClass(), request.neverFrom)) {
        content.kind = Kind::withheld;
        return content;
    }

    // One deadline for targets, hint, text and image together, so a slow owner costs this time
    // once and not per step. The owner's class was asked of the X server, not of the owner, and
    // does not count.
    const QDeadlineTimer deadline(timeoutMs);
    // Asked for a kind it does not have, an owner may hand over whatever it holds (an image as
    // "text"): first learn what it offers.
    const std::optional<QList<unsigned>> offered = readTargets(deadline);
    // Null means that no answer came. An owner that refuses gives an empty list, which runs
    // through the checks below and ends with nothing.
    if (!offered)
        return content;
    if (offered->contains(m_atoms->passwordHint)) {
        // Asked before any text or image, so a marked copy is withheld without its content having
        // been transferred. Blanks or a line end around the hint do not matter.
        const std::optional<QByteArray> hint = readBytes(m_atoms->passwordHint, 64, deadline, {});
        if (hint && hint->trimmed() == NyroPasteboard::passwordHintSecret) {
            content.kind = Kind::withheld;
            return content;
        }
    }
    // STRING comes last because it is Latin-1 and cannot carry other characters. The first kind
    // offered decides: if it is too long or does not arrive, neither the next kind nor an image is
    // tried.
    for (const xcb_atom_t target : {m_atoms->utf8, m_atoms->plainUtf8, xcb_atom_t(XCB_ATOM_STRING)}) {
        if (offered->contains(target)) {
            if (std::optional<QString> text = readText(target, request.longestCharacters, deadline)) {
                content.kind = Kind::text;
                content.text = std::move(*text);
            }
            return content;
        }
    }
    // A limit of zero or less means that no image is wanted.
    if (request.largestImageBytes <= 0)
        return content;
    const std::optional<std::pair<unsigned, QString>> image = imageTarget(*offered);
    if (!image)
        return content;
    // One byte over the limit tells a copy that is too large from one that just fits.
    std::optional<QByteArray> bytes = readBytes(image->first, request.largestImageBytes + 1, deadline, {});
    // With a limit of 1000, a copy of 1001 bytes arrives and is dropped here, while one of 1002 is
    // already refused by readBytes().
    if (!bytes || bytes->size() > request.largestImageBytes)
        return content;
    content.image = std::move(*bytes);
    content.imageType = image->second;
    return content;
}

// PNG when offered (every program that copies images offers it), else the first other image kind.
std::optional<std::pair<unsigned, QString>> NyroX11SelectionReader::imageTarget(const QList<unsigned> &offered)
{
    if (offered.contains(m_atoms->png))
        return std::pair<unsigned, QString>(m_atoms->png, QStringLiteral("image/png"));
    xcb_connection_t *c = m_connection;
    // The names are requested together and their replies collected afterwards, which costs one
    // round trip instead of one per target.
    QList<xcb_get_atom_name_cookie_t> cookies;
    for (const unsigned atom : offered)
        cookies.append(xcb_get_atom_name(c, atom));
    std::optional<std::pair<unsigned, QString>> found;
    for (qsizetype i = 0; i < cookies.size(); ++i) {
        Freed<xcb_get_atom_name_reply_t> reply{xcb_get_atom_name_reply(c, cookies.at(i), nullptr)};
        // The loop goes on after a match, because the remaining replies still have to be fetched
        // and freed.
        if (!reply || found)
            continue;
        // The name in the reply has no terminating zero, hence the explicit length.
        const QString name = QString::fromLatin1(xcb_get_atom_name_name(reply.reply),
                                                 xcb_get_atom_name_name_length(reply.reply));
        if (name.startsWith(u"image/"))
            found = std::pair<unsigned, QString>(offered.at(i), name);
    }
    return found;
}

// WM_CLASS of the program that owns the selection. The owner is often a hidden window without
// one (toolkits keep a window just for the clipboard), so its client leader is asked next, then
// any top-level window of the same client connection.
QStringList NyroX11SelectionReader::ownerClass()
{
    xcb_connection_t *c = m_connection;
    Freed<xcb_get_selection_owner_reply_t> owner{
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, m_atoms->clipboard), nullptr)};
    // An empty list means that the owner could not be named.
    if (!owner || owner->owner == XCB_WINDOW_NONE)
        return {};
    const xcb_window_t window = owner->owner;
    if (QStringList found = windowClass(window); !found.isEmpty())
        return found;

    Freed<xcb_get_property_reply_t> leader{xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, m_atoms->clientLeader, XCB_ATOM_WINDOW, 0, 1), nullptr)};
    // One 32-bit window id is four bytes; anything else is not a usable leader.
    if (leader && leader->format == 32 && xcb_get_property_value_length(leader.reply) == 4) {
        const xcb_window_t id = *static_cast<const xcb_window_t *>(xcb_get_property_value(leader.reply));
        if (QStringList found = windowClass(id); !found.isEmpty())
            return found;
    }

    const xcb_setup_t *setup = xcb_get_setup(c);
    const xcb_screen_t *screen = xcb_setup_roots_iterator(setup).data;
    if (!screen)
        return {};
    // The server gives each client its own range of ids, and the mask covers the bits that the
    // client chooses. With a mask of 0x1fffff, windows 0x3a00007 and 0x3a0001b both have the base
    // 0x3a00000 and belong to one client, while 0x3c00001 belongs to another.
    const uint32_t clientBase = window & ~setup->resource_id_mask;
    Freed<xcb_query_tree_reply_t> tree{xcb_query_tree_reply(c, xcb_query_tree(c, screen->root), nullptr)};
    if (!tree)
        return {};
    const xcb_window_t *children = xcb_query_tree_children(tree.reply);
    const int count = xcb_query_tree_children_length(tree.reply);
    for (int i = 0; i < count; ++i) {
        // The owner window itself has already been asked above.
        if ((children[i] & ~setup->resource_id_mask) != clientBase || children[i] == window)
            continue;
        if (QStringList found = windowClass(children[i]); !found.isEmpty())
            return found;
    }
    return {};
}

QStringList NyroX11SelectionReader::windowClass(unsigned window)
{
    xcb_connection_t *c = m_connection;
    Freed<xcb_get_property_reply_t> reply{xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, m_atoms->wmClass, XCB_ATOM_STRING, 0, 256), nullptr)};
    if (!reply || reply->format != 8)
        return {};
    const QByteArray value(static_cast<const char *>(xcb_get_property_value(reply.reply)),
                           xcb_get_property_value_length(reply.reply));
    QStringList names;
    // WM_CLASS holds two strings, each ended by a zero: "term\0Term\0" splits into "term", "Term"
    // and an empty rest, which is left out.
    for (const QByteArray &part : value.split('\0')) {
        if (!part.isEmpty())
            names.append(QString::fromLatin1(part));
    }
    return names;
}

std::optional<QList<unsigned>> NyroX11SelectionReader::readTargets(const QDeadlineTimer &deadline)
{
    xcb_connection_t *c = m_connection;
    const xcb_atom_t property = m_atoms->property;
    // Removes what an earlier transfer may have left, so it cannot be read as this answer.
    xcb_delete_property(c, m_window, property);
    xcb_convert_selection(c, m_window, m_atoms->clipboard, m_atoms->targets, property, XCB_CURRENT_TIME);
    xcb_flush(c);
    xcb_generic_event_t *event = waitFor(c, deadline, [this](const xcb_generic_event_t *e) {
        return eventType(e) == XCB_SELECTION_NOTIFY
            && reinterpret_cast<const xcb_selection_notify_event_t *>(e)->requestor == m_window;
    });
    if (!event)
        return std::nullopt;
    // An owner that cannot convert answers with no property. That gives an empty list, unlike the
    // null of an owner that stays silent.
    const bool answered = reinterpret_cast<xcb_selection_notify_event_t *>(event)->property != XCB_ATOM_NONE;
    std::free(event);
    QList<unsigned> targets;
    if (!answered)
        return targets;
    // The length counts 32-bit units, so up to 1024 atoms. The 1 has the server delete the
    // property once it has been read to its end.
    Freed<xcb_get_property_reply_t> reply{xcb_get_property_reply(
        c, xcb_get_property(c, 1, m_window, property, XCB_ATOM_ATOM, 0, 1024), nullptr)};
    if (reply && reply->format == 32) {
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.reply));
        // XCB packs 32-bit items into four bytes each: 20 bytes are 5 targets.
        const int count = xcb_get_property_value_length(reply.reply) / 4;
        for (int i = 0; i < count; ++i)
            targets.append(atoms[i]);
    }
    return targets;
}

std::optional<QString> NyroX11SelectionReader::readText(unsigned target, qsizetype longestCharacters,
                                                        const QDeadlineTimer &deadline)
{
    // STRING is Latin-1 by definition; the other two targets that read() passes are UTF-8. The
    // byte limit turns away a huge text by its size alone, and the callback counts characters as
    // the pieces come in.
    const bool utf8 = target != XCB_ATOM_STRING;
    const std::optional<QByteArray> bytes =
        readBytes(target, longestCharacters * bytesPerCharacterLimit, deadline,
                  [&](const QByteArray &sofar) { return exceeds(sofar, utf8, longestCharacters); });
    if (!bytes)
        return std::nullopt;
    QString text = utf8 ? QString::fromUtf8(*bytes) : QString::fromLatin1(*bytes);
    // Counted again on the whole text, because the callback leaves out a broken sequence at the
    // end, which decodes to a replacement character here.
    if (NyroPasteboard::exceedsCharacters(text, longestCharacters))
        return std::nullopt;
    return text;
}

std::optional<QByteArray> NyroX11SelectionReader::readBytes(unsigned target, qsizetype byteLimit,
                                                            const QDeadlineTimer &deadline, const TooMuch &tooMuch)
{
    xcb_connection_t *c = m_connection;
    const xcb_atom_t property = m_atoms->property;

    // Gives null when the owner is silent or refuses, or when the data passes the byte limit or
    // the callback's. The property is cleared first, so old data cannot pass for the new answer.
    xcb_delete_property(c, m_window, property);
    xcb_convert_selection(c, m_window, m_atoms->clipboard, target, property, XCB_CURRENT_TIME);
    xcb_flush(c);
    xcb_generic_event_t *event = waitFor(c, deadline, [this](const xcb_generic_event_t *e) {
        return eventType(e) == XCB_SELECTION_NOTIFY
            && reinterpret_cast<const xcb_selection_notify_event_t *>(e)->requestor == m_window;
    });
    if (!event)
        return std::nullopt;
    const bool answered = reinterpret_cast<xcb_selection_notify_event_t *>(event)->property != XCB_ATOM_NONE;
    std::free(event);
    if (!answered)
        return std::nullopt;

    // First only the type and size.
    Freed<xcb_get_property_reply_t> head{xcb_get_property_reply(
        c, xcb_get_property(c, 0, m_window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr)};
    if (!head)
        return std::nullopt;
    // The type INCR says that the property holds no data yet and that the pieces will follow.
    if (head->type == m_atoms->incr)
        return readIncrementally(byteLimit, deadline, tooMuch);

    QByteArray bytes;
    // No data was asked for, so the bytes remaining are the full size.
    const qsizetype total = head->bytes_after;
    if (total > byteLimit) {
        // Deleting the property tells the owner that the transfer is over, even though nothing was
        // read.
        xcb_delete_property(c, m_window, property);
        xcb_flush(c);
        return std::nullopt;
    }
    bytes.reserve(total);
    // In pieces, so a text that is too long is recognised after its first piece.
    while (bytes.size() < total) {
        // Offset and length count 4-byte units, so pieceBytes must be a multiple of 4. If it were
        // 8, a property of 20 bytes would be read at offsets 0, 2 and 4 in pieces of 8, 8 and 4
        // bytes.
        Freed<xcb_get_property_reply_t> piece{xcb_get_property_reply(
            c,
            xcb_get_property(c, 0, m_window, property, XCB_GET_PROPERTY_TYPE_ANY, uint32_t(bytes.size() / 4),
                             uint32_t(pieceBytes / 4)),
            nullptr)};
        const int length = piece ? xcb_get_property_value_length(piece.reply) : 0;
        if (length <= 0)
            break;
        bytes.append(static_cast<const char *>(xcb_get_property_value(piece.reply)), length);
        m_lastBytesRead += length;
        if (tooMuch && tooMuch(bytes)) {
            xcb_delete_property(c, m_window, property);
            xcb_flush(c);
            return std::nullopt;
        }
    }
    xcb_delete_property(c, m_window, property);
    xcb_flush(c);
    return bytes;
}

// The INCR protocol: the owner puts the data on our window one piece at a time, each after we
// delete the last; an empty piece ends it.
std::optional<QByteArray> NyroX11SelectionReader::readIncrementally(qsizetype byteLimit, const QDeadlineTimer &deadline,
                                                                    const TooMuch &tooMuch)
{
    xcb_connection_t *c = m_connection;
    const xcb_atom_t property = m_atoms->property;
    QByteArray bytes;
    xcb_delete_property(c, m_window, property); // asks for the first piece
    xcb_flush(c);
    for (;;) {
        // Our own deletions raise this event too, with another state, and are passed over. The
        // event for the INCR property itself came ahead of the SelectionNotify and was dropped in
        // that wait, so it is not mistaken for a piece.
        xcb_generic_event_t *event = waitFor(c, deadline, [&](const xcb_generic_event_t *e) {
            if (eventType(e) != XCB_PROPERTY_NOTIFY)
                return false;
            const auto *p = reinterpret_cast<const xcb_property_notify_event_t *>(e);
            return p->window == m_window && p->atom == property && p->state == XCB_PROPERTY_NEW_VALUE;
        });
        if (!event)
            break;
        std::free(event);
        // Never more than the limit: a piece that does not fit ends the transfer unread.
        const auto room = uint32_t(qMax<qsizetype>(0, byteLimit - bytes.size()) / 4 + 1);
        // The room is in 4-byte units, rounded up. With a limit of 10 and 4 bytes taken it is 6 /
        // 4 + 1 = 2 units: a piece of 9 bytes leaves a rest and ends the transfer, while one of 7
        // or 8 is read whole and caught by the size check below.
        Freed<xcb_get_property_reply_t> piece{xcb_get_property_reply(
            c, xcb_get_property(c, 0, m_window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, room), nullptr)};
        if (!piece)
            break;
        const int length = xcb_get_property_value_length(piece.reply);
        if (piece->bytes_after > 0) {
            m_lastBytesRead += length;
            break;
        }
        xcb_delete_property(c, m_window, property); // asks for the next piece, or ends the transfer
        xcb_flush(c);
        // The empty piece has been deleted as well by now, which the owner waits for to finish.
        if (length <= 0)
            return bytes;
        bytes.append(static_cast<const char *>(xcb_get_property_value(piece.reply)), length);
        m_lastBytesRead += length;
        if (bytes.size() > byteLimit || (tooMuch && tooMuch(bytes)))
            break;
    }
    // Given up: the owner learns it from the window going away.
    createWindow();
    // Reached on a timeout, a lost connection or too much data; the pieces so far are dropped.
    // Late pieces for the old window can no longer match m_window.
    return std::nullopt;
}
