#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>

struct xcb_connection_t;
struct xcb_query_pointer_reply_t;

// The pointer check's own X connection, and a question about the pointer that a live area sends with
// each of its frames on it. While the equaliser runs, the check then takes the answer that already
// came back with a frame instead of waking the X server and itself for one more round trip: the
// server wakes once per frame for both, not once per frame and once per check.
class NyroXcbPointerRelay {
public:
    // A connection to the display Qt uses; none when it cannot be opened.
    static std::shared_ptr<NyroXcbPointerRelay> connect();
    ~NyroXcbPointerRelay();

    xcb_connection_t *connection() const { return m_connection; }
    uint32_t root() const { return m_root; }

    // Asks where the pointer is (sent with the caller's next flush); an earlier answer nobody took is
    // dropped. Any thread.
    void ask();
    // The answer to a question asked less than `maxAge` ago, taken once; none otherwise. The caller
    // frees it. Any thread.
    xcb_query_pointer_reply_t *take(std::chrono::milliseconds maxAge);

private:
    NyroXcbPointerRelay(xcb_connection_t *connection, uint32_t root);

    xcb_connection_t *m_connection;
    uint32_t m_root;
    std::mutex m_mutex;
    bool m_pending = false;
    unsigned int m_sequence = 0;
    std::chrono::steady_clock::time_point m_askedAt;
};
