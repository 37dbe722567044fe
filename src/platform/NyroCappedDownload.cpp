#include "platform/NyroCappedDownload.h"

#include "platform/NyroModuleFile.h"

#include <QLibrary>
#include <QMetaObject>
#include <QObject>
#include <QTimer>
#include <cstdio>

namespace NyroCappedDownload {

namespace {
using StartFunction = QObject *(*)(const QUrl &, qint64, int, QObject *, Done *);

QString &moduleFile()
{
    static QString file;
    return file;
}

bool &loaded()
{
    static bool value = false;
    return value;
}

StartFunction startFunction()
{
    static StartFunction function = [] {
        const QString file = moduleFile().isEmpty() ? NyroModuleFile::find(QStringLiteral("libnyro-network.so")) : moduleFile();
        if (file.isEmpty()) {
            std::fprintf(stderr, "nyro: the network library is not installed with this program\n");
            return StartFunction(nullptr);
        }
        // Kept for the life of the process: its network manager and replies live in it.
        QLibrary library(file);
        library.setLoadHints(QLibrary::PreventUnloadHint);
        const auto found = reinterpret_cast<StartFunction>(library.resolve("nyroCappedDownloadStart"));
        if (!found)
            std::fprintf(stderr, "nyro: cannot load %s: %s\n", qPrintable(file), qPrintable(library.errorString()));
        loaded() = found != nullptr;
        return found;
    }();
    return function;
}
} // namespace

QPointer<QObject> start(const QUrl &url, qint64 maxBytes, int timeoutMs, QObject *context, Done done)
{
    if (StartFunction function = startFunction())
        return function(url, maxBytes, timeoutMs, context, &done);
    // As a failed download would: later, and not once the context is gone.
    QTimer::singleShot(0, context, [done = std::move(done)] { done({std::nullopt, false}); });
    return nullptr;
}

void abort(QObject *transfer)
{
    // QNetworkReply::abort is a slot: no need for Qt Network's headers here.
    if (transfer)
        QMetaObject::invokeMethod(transfer, "abort", Qt::DirectConnection);
}

bool isLoaded() { return loaded(); }

void setModuleFile(const QString &file) { moduleFile() = file; }

} // namespace NyroCappedDownload
