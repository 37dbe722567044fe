#pragma once

#include <QByteArray>
#include <QLockFile>
#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QSocketNotifier;

// One Nyro per user. The running instance listens on a local socket in the user's runtime folder
// (only the user can open it, and only the user's own programs are answered); a later launch sends one
// command line and prints the answer. A plain Unix socket, so that Qt Network stays out of the program.
class NyroInstanceChannel : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<QByteArray(const QByteArray &command)>;

    explicit NyroInstanceChannel(QObject *parent = nullptr);
    ~NyroInstanceChannel() override;

    // The folder holding the socket and the lock; NYRO_RUNTIME_DIR overrides it for tests.
    static QString runtimeFolder();
    static QString socketPath();

    // Sends a command to a running instance; none when no instance answers. An instance that takes the
    // command but gives no answer in time yields an empty answer.
    static std::optional<QByteArray> send(const QByteArray &command, int timeoutMs = 3000);

    // Whether a running instance holds the lock.
    static bool isHeld();

    // Becomes the running instance; false when another one holds the lock or listening fails.
    bool listen(Handler handler);

private:
    void accept();
    void readFrom(int fd);
    void close(int fd);

    std::unique_ptr<QLockFile> m_lock;
    int m_listener = -1;
    QSocketNotifier *m_accepting = nullptr;
    struct Peer {
        QSocketNotifier *notifier;
        QByteArray buffer;
    };
    std::map<int, Peer> m_peers;
    Handler m_handler;
};
