#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <optional>


// The cover bytes behind the current player's art address, loaded once per address and kept while the
// address stays: a local file is read on a worker thread, an http(s) address downloaded with the
// 8-second limit. Every load is capped, so an address naming a huge file or an endless stream costs at
// most the cap. The address is only ever read as data.
class NyroMprisArtwork : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 maxBytes = 5 * 1024 * 1024;
    static constexpr int downloadTimeoutMs = 8000;
    // A load that failed for a reason that may pass (a file not written yet, a network error).
    static constexpr int retryDelayMs = 10000;

    explicit NyroMprisArtwork(QObject *parent = nullptr);
    ~NyroMprisArtwork() override;

    // The bytes for the address when loaded; otherwise starts loading them if not under way already
    // and answers nothing. arrived() follows a successful load.
    std::optional<QByteArray> bytes(const QUrl &url);
    // Loads started so far.
    int loadsStarted() const { return m_loadsStarted; }

signals:
    void arrived();

private:
    enum class State { Loading, Loaded, Failed, Refused };

    void start(const QUrl &url);
    void finish(quint64 serial, std::optional<QByteArray> bytes, bool refused);

    QUrl m_url;
    State m_state = State::Refused;
    QByteArray m_bytes;
    QElapsedTimer m_failedAt;
    quint64 m_serial = 0;
    int m_loadsStarted = 0;
    QPointer<QObject> m_reply;
};
