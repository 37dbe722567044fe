/*
 * Accepts loopback connections, collects each request until its headers end, and answers according
 * to the route stored for the requested path. The constructor wires this up with signals, so
 * nothing is answered unless the owning thread runs an event loop. Routes are looked up as each
 * request arrives, so they can be added or replaced while the server runs. Long replies are driven
 * by the socket's own signals or a timer and never block.
 */
#include "LoopbackHttpServer.h"

#include <QSslServer>
#include <QTcpSocket>
#include <QTimer>

LoopbackHttpServer::LoopbackHttpServer(QObject *parent, const QSslConfiguration &tls) : QObject(parent)
{
    // A default-constructed configuration has no certificate, which selects plain HTTP.
    if (tls.localCertificate().isNull()) {
        m_server = std::make_unique<QTcpServer>();
        m_scheme = QStringLiteral("http");
    } else {
        auto server = std::make_unique<QSslServer>();
        server->setSslConfiguration(tls);
        // Qt's 5 s default drops the connection when a loaded or sanitized run is slow to shake hands.
        server->setHandshakeTimeout(30000);
        m_server = std::move(server);
        m_scheme = QStringLiteral("https");
    }
    // Without a port argument the system picks a free one, so servers running side by side don't
    // collide; url() reads it back.
    m_server->listen(QHostAddress::LocalHost);
    // For TLS this signal comes after the handshake, while newConnection would come before the
    // socket is ready to hand out.
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            // One buffer per connection, because a request may arrive in several pieces.
            auto request = std::make_shared<QByteArray>();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
                request->append(socket->readAll());
                if (!request->contains("\r\n\r\n") || request->isEmpty())
                    return;
                // "GET /a HTTP/1.1" splits into three words, and the second, "/a", is the route
                // key.
                const QList<QByteArray> words = request->left(request->indexOf("\r\n")).split(' ');
                request->clear();
                answer(socket, words.value(1).isEmpty() ? QStringLiteral("/") : QString::fromUtf8(words.value(1)));
            });
        }
    });
}

QUrl LoopbackHttpServer::url(const QString &path) const
{
    // The path goes in last, so a percent escape in it, such as %20, isn't taken for a place
    // marker.
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3").arg(m_scheme).arg(m_server->serverPort()).arg(path));
}

void LoopbackHttpServer::answer(QTcpSocket *socket, const QString &path)
{
    // Counted before the lookup, so requests answered with 404 count too.
    m_requests[path] += 1;
    const auto route = m_routes.constFind(path);
    if (route == m_routes.cend()) {
        socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
        return;
    }
    switch (route->kind) {
    case Kind::Silent:
        // The connection stays open with nothing written, so the client has to give up by itself.
        return;
    case Kind::Body:
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\nContent-Length: "
                      + QByteArray::number(route->body.size()) + "\r\n\r\n" + route->body);
        socket->disconnectFromHost();
        return;
    case Kind::Huge: {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: "
                      + QByteArray::number(hugeSize) + "\r\n\r\n");
        // Streams while the reader keeps reading, in chunks, up to the announced size.
        auto sent = std::make_shared<qint64>(0);
        auto more = [this, socket, sent] {
            static const QByteArray chunk(256 * 1024, 'x');
            // Each bytesWritten signal calls this again; holding back while more than one chunk is
            // queued keeps memory small when the reader is slow or stops.
            if (*sent >= hugeSize || socket->bytesToWrite() > qint64(chunk.size()))
                return;
            socket->write(chunk);
            *sent += chunk.size();
            m_hugeSent += chunk.size();
        };
        connect(socket, &QTcpSocket::bytesWritten, socket, more);
        more();
        return;
    }
    case Kind::Endless: {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nTransfer-Encoding: chunked\r\n\r\n");
        auto more = [this, socket] {
            // 256 * 1024 is 40000 in hex, so each chunk is "40000", a line break, the data and a
            // line break. The zero-size chunk that would end the body is never sent.
            static const QByteArray chunk = QByteArray::number(256 * 1024, 16) + "\r\n" + QByteArray(256 * 1024, 'x') + "\r\n";
            if (socket->bytesToWrite() > qint64(chunk.size()))
                return;
            socket->write(chunk);
            m_hugeSent += 256 * 1024;
        };
        connect(socket, &QTcpSocket::bytesWritten, socket, more);
        more();
        return;
    }
    case Kind::Trickle: {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: "
                      + QByteArray::number(route->body.size()) + "\r\n\r\n");
        // The socket owns the timer, so a client that leaves early ends the trickle.
        auto *timer = new QTimer(socket);
        auto sent = std::make_shared<qsizetype>(0);
        // The body is captured by value, since the route may be replaced before the last byte goes
        // out.
        connect(timer, &QTimer::timeout, socket, [socket, timer, sent, body = route->body] {
            socket->write(body.mid(*sent, 1));
            // With 3 bytes and a 100 ms interval, the third tick, at about 300 ms, sends the last
            // byte and closes. An empty body closes on the first tick.
            if (++*sent >= body.size()) {
                timer->stop();
                socket->disconnectFromHost();
            }
        });
        timer->start(route->intervalMs);
        return;
    }
    }
}
