#pragma once

#include <QByteArray>
#include <QLockFile>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class QLocalServer;

// One Nyro per user. The running instance listens on a local socket in the user's runtime folder
// (only the user can open it); a later launch sends one command line and prints the answer.
class NyroInstanceChannel : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<QByteArray(const QByteArray &command)>;

    explicit NyroInstanceChannel(QObject *parent = nullptr);
    ~NyroInstanceChannel() override;

    // The folder holding the socket and the lock; NYRO_RUNTIME_DIR overrides it for tests.
    static QString runtimeFolder();
    static QString socketPath();

    // Sends a command to a running instance; none when no instance answers.
    static std::optional<QByteArray> send(const QByteArray &command, int timeoutMs = 3000);

    // Whether a running instance holds the lock.
    static bool isHeld();

    // Becomes the running instance; false when another one holds the lock or listening fails.
    bool listen(Handler handler);

private:
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    Handler m_handler;
};
