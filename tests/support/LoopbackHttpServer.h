#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QUrl>
#include <memory>

// A tiny HTTP server on 127.0.0.1 for downloads: fixed bodies, a body that claims and streams hundreds of
// megabytes, or an answer that never comes. Given a TLS configuration it speaks HTTPS.
class LoopbackHttpServer : public QObject {
    Q_OBJECT
public:
    enum class Kind { Body, Huge, Endless, Trickle, Silent };
    static constexpr qint64 hugeSize = 200LL * 1024 * 1024;

    explicit LoopbackHttpServer(QObject *parent = nullptr, const QSslConfiguration &tls = {});

    void serve(const QString &path, const QByteArray &body) { m_routes.insert(path, {Kind::Body, body}); }
    void serveHuge(const QString &path) { m_routes.insert(path, {Kind::Huge, {}}); }
    void serveSilence(const QString &path) { m_routes.insert(path, {Kind::Silent, {}}); }
    // A chunked body with no length that never ends, as fast as the reader takes it.
    void serveEndless(const QString &path) { m_routes.insert(path, {Kind::Endless, {}}); }
    // The body, announced whole, one byte every intervalMs: never idle long enough for a time-out.
    void serveTrickle(const QString &path, const QByteArray &body, int intervalMs)
    {
        m_routes.insert(path, {Kind::Trickle, body, intervalMs});
    }

    QUrl url(const QString &path) const;
    int requests(const QString &path) const { return m_requests.value(path); }
    // Bytes of huge and endless bodies written so far, to show that a reader stopped early.
    qint64 hugeBytesSent() const { return m_hugeSent; }

private:
    struct Route {
        Kind kind;
        QByteArray body;
        int intervalMs = 0;
    };
    void answer(class QTcpSocket *socket, const QString &path);

    std::unique_ptr<QTcpServer> m_server;
    QString m_scheme;
    QHash<QString, Route> m_routes;
    QHash<QString, int> m_requests;
    qint64 m_hugeSent = 0;
};
