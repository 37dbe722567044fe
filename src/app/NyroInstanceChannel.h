#pragma once

#include <QByteArray>
#include <QLockFile>
#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QSocketNotifier;
class QTimer;

// One Nyro per user. The running instance listens on a local socket in the user's runtime folder
// (only the user can open it, and only the user's own programs are answered); a later launch sends one
// command line and prints the answer. A plain Unix socket, so that Qt Network stays out of the program.
class NyroInstanceChannel : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<QByteArray(const QByteArray &command)>;

    explicit NyroInstanceChannel(QObject *parent = nullptr);
    ~NyroInstanceChannel() override;

    // The folder holding the socket and the lock: $XDG_RUNTIME_DIR (or Qt's private stand-in for it), or,
    // where that is missing, not the user's own or too long a path for a socket, a folder of our own in
    // the temporary folder ("nyro-<uid>", mode 0700, checked to be the user's). Empty when there is none
    // that is safe. NYRO_RUNTIME_DIR overrides it for tests.
    static QString runtimeFolder();
    static QString socketPath();
    // The folder of our own used where the runtime folder cannot be.
    static QString ownFolder();

    // Sends a command to a running instance; none when no instance answers. An instance that takes the
    // command but gives no answer in time yields an empty answer.
    static std::optional<QByteArray> send(const QByteArray &command, int timeoutMs = 3000);

    // Whether a running instance holds the lock.
    static bool isHeld();

    enum class Listening { listening, heldElsewhere, noPrivateFolder };
    // Becomes the running instance, unless another one holds the lock, listening fails or there is no
    // private folder for the socket.
    Listening listen(Handler handler);

    // A launch sends its command as soon as it is connected: a connection that stays silent this long
    // is closed. Of more connections than these at once, the oldest silent one gives way.
    static constexpr int idleTimeoutMs = 5000;
    // The longest command taken, line break included; a longer one is dropped unanswered.
    static constexpr qint64 longestCommand = 1 << 20;
    static constexpr size_t mostPeers = 16;
    // Out of descriptors: accepting waits this long before it tries again, rather than spinning.
    static constexpr int acceptBackOffMs = 250;

private:
    void accept();
    void readFrom(int fd);
    void close(int fd);
    void closeIdlePeers();
    bool makeRoom();

    std::unique_ptr<QLockFile> m_lock;
    int m_listener = -1;
    QSocketNotifier *m_accepting = nullptr;
    struct Peer {
        QSocketNotifier *notifier;
        QByteArray buffer;
        qint64 since = 0;   // ms of m_clock when accepted
        bool busy = false;  // its command is being handled: never closed under the handler
    };
    std::map<int, Peer> m_peers;
    QTimer *m_idleCheck = nullptr;
    QTimer *m_backOff = nullptr;
    Handler m_handler;
};
