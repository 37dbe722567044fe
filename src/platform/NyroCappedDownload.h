#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class QObject;

// Loads the body behind an address with an inactivity time-out, a deadline for the whole transfer and a
// size cap, for covers that players name and the update feed. A body larger than the cap is abandoned as
// soon as that is known (Qt reads at most a small buffer ahead), so a hostile address costs at most the
// cap in memory and traffic, and a sender trickling a byte at a time costs at most the deadline.
//
// Qt Network and what it brings (Kerberos, the proxy library) live in a library of their own, loaded at
// the first download, so that a Nyro that never downloads never maps them.
namespace NyroCappedDownload {

struct Result {
    std::optional<QByteArray> body;  // nothing on any error, time-out, abort or excess
    bool tooLarge = false;           // the body was (or announced to be) larger than the cap
};
using Done = std::function<void(Result)>;

// The whole transfer may take this many times the inactivity time-out.
constexpr int deadlineFactor = 4;

// Calls done once, on the calling thread's event loop, unless context is gone by then. Redirects that
// lower the protection (HTTPS to HTTP) are not followed. The transfer returned (none when the network
// library cannot be loaded: done then reports a failure) can be handed to abort().
QPointer<QObject> start(const QUrl &url, qint64 maxBytes, int timeoutMs, QObject *context, Done done);

// Ends a transfer without a body; done still runs, with nothing.
void abort(QObject *transfer);

// Whether the network library has been loaded in this process.
bool isLoaded();

// The library's file: beside the program (platform/NyroModuleFile), or here for tests.
void setModuleFile(const QString &file);

} // namespace NyroCappedDownload
