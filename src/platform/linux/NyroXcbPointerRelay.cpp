/*
 * Keeps at most one pointer query outstanding on an X connection of its own and hands each reply
 * over once at most. ask() replaces whatever is still unanswered, while take() claims the sequence
 * number under the mutex and fetches the reply after releasing it. A thread waiting for the server
 * therefore does not hold up another thread's ask().
 */
#include "platform/linux/NyroXcbPointerRelay.h"

#include <xcb/xcb.h>

#include <cstdlib>

std::shared_ptr<NyroXcbPointerRelay> NyroXcbPointerRelay::connect()
{
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    // xcb_connect() returns an object even when it fails, so the error is read from it and it
    // still has to be disconnected.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return {};
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem) {
        xcb_disconnect(connection);
        return {};
    }
    return std::shared_ptr<NyroXcbPointerRelay>(new NyroXcbPointerRelay(connection, it.data->root));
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
    std::lock_guard lock(m_mutex);
    if (m_pending)
        xcb_discard_reply(m_connection, m_sequence);
    m_sequence = xcb_query_pointer(m_connection, m_root).sequence;
    m_askedAt = std::chrono::steady_clock::now();
    m_pending = true;
}

xcb_query_pointer_reply_t *NyroXcbPointerRelay::take(std::chrono::milliseconds maxAge)
{
    unsigned int sequence = 0;
    {
        std::lock_guard lock(m_mutex);
        if (!m_pending)
            return nullptr;
        // Cleared under the lock, so a later ask() cannot discard the sequence this call has
        // claimed.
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
