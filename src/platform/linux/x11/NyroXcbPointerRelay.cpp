/*
 * Tracks one pointer question at a time on a connection shared with the frames. ask() queues it
 * and leaves the flush to the caller; take() collects the answer, or, while a watch is set, the
 * next ask() compares it with the watched areas. m_mutex guards this state, and wake functions are
 * called only after it is released.
 */
#include "platform/linux/x11/NyroXcbPointerRelay.h"

#include "platform/linux/x11/NyroXcbConnect.h"

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

std::shared_ptr<NyroXcbPointerRelay> NyroXcbPointerRelay::connect()
{
    const NyroXcbConnection x = nyroXcbConnect();
    if (!x.connection)
        return {};
    return std::shared_ptr<NyroXcbPointerRelay>(new NyroXcbPointerRelay(x.connection, x.root));
}

NyroXcbPointerRelay::NyroXcbPointerRelay(xcb_connection_t *connection, uint32_t root)
    : m_connection(connection), m_root(root)
{
}

NyroXcbPointerRelay::~NyroXcbPointerRelay()
{
    if (m_pending)
        xcb_discard_reply(m_connection, m_sequence);
    xcb_disconnect(m_connection);
}

void NyroXcbPointerRelay::ask()
{
    Wake toCall;
    {
        std::lock_guard lock(m_mutex);
        if (m_pending && m_wake)
            lookAtAnswer(toCall);
        if (m_pending && m_wake)
            return; // the answer is still on its way (a busy server): look at it with the next frame
        if (m_pending)
            xcb_discard_reply(m_connection, m_sequence);
        m_sequence = xcb_query_pointer(m_connection, m_root).sequence;
        m_askedAt = std::chrono::steady_clock::now();
        m_pending = true;
    }
    // From drawFrame() this runs on the frame thread with the live area's own mutex held, so a
    // wake function must not call that area's start() or stop().
    if (toCall)
        toCall();
}

// Needs m_mutex held and a question pending. An answer still on its way leaves m_pending set; an
// error clears it, so ask() sends a new question.
void NyroXcbPointerRelay::lookAtAnswer(Wake &toCall)
{
    void *answer = nullptr;
    xcb_generic_error_t *error = nullptr;
    // Asked a frame ago, so it has almost always arrived: one read, no waiting.
    if (!xcb_poll_for_reply(m_connection, m_sequence, &answer, &error))
        return;
    m_pending = false;
    std::free(error);
    auto *reply = static_cast<xcb_query_pointer_reply_t *>(answer);
    if (!reply)
        return;
    const bool nowhere = m_xwayland && reply->child == XCB_NONE;
    const QPoint at(reply->root_x, reply->root_y);
    std::free(reply);
    if (nowhere)
        return;
    for (const QRect &area : std::as_const(m_areas)) {
        if (area.contains(at)) {
            toCall = std::exchange(m_wake, {});
            m_areas.clear();
            return;
        }
    }
}

void NyroXcbPointerRelay::setFed(bool fed)
{
    Wake toCall;
    {
        std::lock_guard lock(m_mutex);
        // With two areas running the count is 2; one stops, and the watch lives on. At 0 no frame
        // would bring another answer, so the watcher is woken rather than left waiting.
        m_feeders = std::max(0, m_feeders + (fed ? 1 : -1));
        if (m_feeders == 0) {
            toCall = std::exchange(m_wake, {});
            m_areas.clear();
        }
    }
    if (toCall)
        toCall();
}

bool NyroXcbPointerRelay::watch(const QList<QRect> &areas, Wake wake)
{
    std::lock_guard lock(m_mutex);
    if (m_feeders == 0 || !wake)
        return false;
    m_areas = areas;
    m_wake = std::move(wake);
    return true;
}

void NyroXcbPointerRelay::unwatch()
{
    // Declared before the lock, so whatever the function captured is destroyed after the mutex is
    // released.
    Wake dropped;
    std::lock_guard lock(m_mutex);
    dropped = std::exchange(m_wake, {});
    m_areas.clear();
}

xcb_query_pointer_reply_t *NyroXcbPointerRelay::take(std::chrono::milliseconds maxAge)
{
    unsigned int sequence = 0;
    {
        std::lock_guard lock(m_mutex);
        if (!m_pending)
            return nullptr;
        // Claimed under the lock, so ask() neither discards nor reads this answer during the
        // unlocked wait below. The caller frees the reply.
        m_pending = false;
        sequence = m_sequence;
        if (std::chrono::steady_clock::now() - m_askedAt > maxAge) {
            xcb_discard_reply(m_connection, sequence);
            return nullptr;
        }
    }
    // Sent with a frame at most `maxAge` ago: the answer is almost always waiting already.
    xcb_flush(m_connection);
    return xcb_query_pointer_reply(m_connection, xcb_query_pointer_cookie_t{sequence}, nullptr);
}
