/*
 * Gives access to the clipboard's text and counts its changes. Plain reads and writes go through
 * Qt on the calling thread, while readText() on X11 hands the work to a reader on a thread started
 * at first use. The result returns through this object's event loop before the handler is called.
 */
#include "platform/linux/NyroQtPasteboard.h"

#include "platform/linux/NyroX11SelectionReader.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QThread>

NyroQtPasteboard::NyroQtPasteboard(QObject *parent) : QObject(parent)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, this, [this] { ++m_changeCount; });
}

NyroQtPasteboard::~NyroQtPasteboard()
{
    if (!m_readerThread)
        return;
    // A read in progress ends at its own deadline.
    m_readerThread->quit();
    // Has to come before the deletes and the end of this object, because a running read still
    // stores its byte count through this.
    m_readerThread->wait();
    delete m_readerHost;
    delete m_readerThread;
}

std::optional<QString> NyroQtPasteboard::text() const
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    const QMimeData *data = clipboard ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text();
}

void NyroQtPasteboard::setText(const QString &text)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text, QClipboard::Clipboard);
}

void NyroQtPasteboard::readText(qsizetype longestCharacters, QObject *context, TextHandler done)
{
    // On other platforms the base class serves the request, and no reader or thread is created.
    if (QGuiApplication::platformName() != u"xcb") {
        NyroPasteboard::readText(longestCharacters, context, std::move(done));
        return;
    }
    if (!m_readerThread) {
        m_reader = std::make_shared<NyroX11SelectionReader>();
        m_readerThread = new QThread;
        m_readerThread->setObjectName(QStringLiteral("nyro-clipboard"));
        m_readerHost = new QObject;
        m_readerHost->moveToThread(m_readerThread);
        m_readerThread->start();
    }
    // The answer goes to this object, which outlives the thread, and from there to the context if
    // it still exists.
    QMetaObject::invokeMethod(
        m_readerHost,
        [this, reader = m_reader, longestCharacters, context = QPointer<QObject>(context), done = std::move(done)]() mutable {
            std::optional<QString> text = reader->readText(longestCharacters);
            m_lastBytesRead = reader->lastBytesRead();
            QMetaObject::invokeMethod(
                this,
                [context = std::move(context), done = std::move(done), text = std::move(text)] {
                    // Checked only when the answer arrives: a context deleted during the read has
                    // made the pointer null, and the handler is dropped without being called.
                    if (context)
                        done(text);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}
