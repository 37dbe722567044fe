#pragma once

#include <QList>
#include <QRect>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

struct xcb_connection_t;
struct xcb_query_pointer_reply_t;

// The pointer check's own X connection, and a question about the pointer that a live area sends with
// each of its frames on it. While the equaliser runs, the check then takes the answer that already
// came back with a frame instead of waking the X server and itself for one more round trip: the
// server wakes once per frame for both, not once per frame and once per check.
//
// While the check has nothing to do but wait for the pointer to come near, it may hand the watch to the
// frames themselves (watch()): the frame thread then looks at each answer and wakes the check only when
// the pointer reaches one of the given areas, or when frames stop coming.
class NyroXcbPointerRelay {
public:
    using Wake = std::function<void()>;

    // A connection to the display Qt uses; none when it cannot be opened.
    static std::shared_ptr<NyroXcbPointerRelay> connect();
    ~NyroXcbPointerRelay();

    xcb_connection_t *connection() const { return m_connection; }
    uint32_t root() const { return m_root; }
    // Under XWayland a pointer over no window of the server is nowhere the server knows of.
    void setXWayland(bool xwayland) { m_xwayland = xwayland; }

    // Asks where the pointer is (sent with the caller's next flush); an earlier answer nobody took is
    // dropped, or, while a watch runs, looked at first. Any thread.
    void ask();
    // The answer to a question asked less than `maxAge` ago, taken once; none otherwise. The caller
    // frees it. Any thread.
    xcb_query_pointer_reply_t *take(std::chrono::milliseconds maxAge);

    // A live area starts or stops sending frames with questions. Once none sends them, any watch ends
    // with its wake.
    void setFed(bool fed);
    // Calls `wake` once, on the frame thread, when an answer puts the pointer inside one of `areas`
    // (native pixels of the root), or when frames stop. False, and nothing watched, while no frames come.
    bool watch(const QList<QRect> &areas, Wake wake);
    // Ends a watch without its wake.
    void unwatch();

private:
    NyroXcbPointerRelay(xcb_connection_t *connection, uint32_t root);
    // With the lock held: the answer waiting for the last question, tested against the watched areas.
    void lookAtAnswer(Wake &toCall);

    xcb_connection_t *m_connection;
    uint32_t m_root;
    bool m_xwayland = false;
    std::mutex m_mutex;
    bool m_pending = false;
    unsigned int m_sequence = 0;
    std::chrono::steady_clock::time_point m_askedAt;
    int m_feeders = 0;
    QList<QRect> m_areas;
    Wake m_wake;
};
