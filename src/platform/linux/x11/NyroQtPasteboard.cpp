/*
 * Gives the application one clipboard, served by the compositor's data-control, by an X11 reader
 * on a worker thread, or by Qt in this process. The constructor picks the source and connects one
 * change signal to the counter. A read works out the thumbnail size on the calling thread and,
 * unless it runs in process, hands the work to the source's thread; the result is queued back to
 * this object, which passes it to the handler if the context still exists. Setting goes through
 * data-control when there is one, else through QClipboard.
 */
#include "platform/linux/x11/NyroQtPasteboard.h"

#include "platform/linux/wayland/NyroWaylandDataControl.h"
#include "platform/linux/x11/NyroX11SelectionReader.h"
#include "platform/linux/x11/NyroX11SelectionWatcher.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QScreen>
#include <QThread>

#include <algorithm>
#include <cmath>

NyroQtPasteboard::NyroQtPasteboard(QObject *parent) : QObject(parent)
{
    const auto count = [this] { ++m_changeCount; };
    if (QGuiApplication::platformName() == u"xcb") {
        m_readsX11 = true;
    } else if (QGuiApplication::platformName() == u"wayland") {
        // Qt hears of other programs' copies only while a window of ours has the keyboard.
        m_dataControl = NyroWaylandDataControl::connectToCompositor();
        // The early returns here and below keep the counter on a single signal; with dataChanged
        // connected as well, one copy could be counted twice.
        if (m_dataControl) {
            connect(m_dataControl.get(), &NyroWaylandDataControl::changed, this, count);
            return;
        }
        m_watcher = new NyroX11SelectionWatcher(this);
        // Without data-control, reading X11 and seeing other programs both depend on the watcher.
        // If it is not watching, both are false, Qt's dataChanged does the counting and reads run
        // in process.
        m_readsX11 = m_seesOthers = m_watcher->isWatching();
        if (m_readsX11) {
            connect(m_watcher, &NyroX11SelectionWatcher::changed, this, count);
            return;
        }
    }
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, this, count);
}

NyroQtPasteboard::~NyroQtPasteboard()
{
    // Reads on its thread write to m_lastBytesRead through a bare pointer to this object, so it
    // goes first, while the members still stand.
    m_dataControl.reset();
    if (!m_readerThread)
        return;
    // A read in progress ends at its own deadline.
    m_readerThread->quit();
    // The host belongs to the reading thread, so it is deleted here only once that thread has
    // ended.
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

bool NyroQtPasteboard::namesOwners() const { return !m_dataControl; }

void NyroQtPasteboard::setText(const QString &text)
{
    // Through data-control the clipboard is ours without the keyboard, which Qt's own setting needs.
    if (m_dataControl) {
        // The entries share one UTF-8 buffer, since copies of a QByteArray are implicitly shared.
        const QByteArray bytes = text.toUtf8();
        QList<NyroWaylandDataControl::Entry> entries;
        for (const QByteArray &type : NyroWaylandDataControl::textTypes())
            entries.append({type, bytes});
        m_dataControl->setSelection(std::move(entries));
        return;
    }
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text, QClipboard::Clipboard);
}

void NyroQtPasteboard::setImage(const QByteArray &bytes, const QString &type)
{
    if (m_dataControl) {
        m_dataControl->setSelection({{type.toLatin1(), bytes}});
        return;
    }
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    auto *data = new QMimeData;
    data->setData(type, bytes);
    // The clipboard takes ownership of the data object.
    clipboard->setMimeData(data, QClipboard::Clipboard);
}

double NyroQtPasteboard::displayScale() const
{
    // Starts at 1, so the result holds with no screen too; ratios of 1.0 and 1.5 give 1.5.
    double scale = 1.0;
    for (const QScreen *screen : QGuiApplication::screens())
        scale = std::max(scale, screen->devicePixelRatio());
    return scale;
}

void NyroQtPasteboard::read(const NyroClipboardRequest &request, QObject *context, ContentHandler done)
{
    const double scale = displayScale();
    // Rounded up to whole pixels: 33 points at a scale of 1.25 are 41.25, so 42.
    const int thumbnailPixels = int(std::ceil(request.thumbnailPoints * scale));
    if (m_dataControl) {
        NyroWaylandDataControl *control = m_dataControl.get();
        readOn(control->thread(), [this, control, request] {
            NyroClipboardContent content = control->read(request);
            m_lastBytesRead = control->lastBytesRead();
            return content;
        }, thumbnailPixels, scale, context, std::move(done));
        return;
    }
    if (!m_readsX11) {
        readInProcess(request, thumbnailPixels, scale, context, std::move(done));
        return;
    }
    // Made at the first X11 read and kept for later ones. The host has no parent, because Qt does
    // not move an object that has one to another thread.
    if (!m_readerThread) {
        m_reader = std::make_shared<NyroX11SelectionReader>();
        m_readerThread = new QThread;
        m_readerThread->setObjectName(QStringLiteral("nyro-clipboard"));
        m_readerHost = new QObject;
        m_readerHost->moveToThread(m_readerThread);
        m_readerThread->start();
    }
    // The task holds a share of the reader, which keeps it alive while a read is queued. The byte
    // count is atomic because the reading thread writes it.
    readOn(m_readerHost, [this, reader = m_reader, request] {
        NyroClipboardContent content = reader->read(request);
        m_lastBytesRead = reader->lastBytesRead();
        return content;
    }, thumbnailPixels, scale, context, std::move(done));
}

// The answer goes to this object, which outlives the reading thread, and from there to the context if it
// still exists. Images are decoded and shrunk to their thumbnail on the reading thread too.
void NyroQtPasteboard::readOn(QObject *host, std::function<NyroClipboardContent()> readThere, int thumbnailPixels,
                              double scale, QObject *context, ContentHandler done)
{
    QMetaObject::invokeMethod(
        host,
        [this, readThere = std::move(readThere), thumbnailPixels, scale, context = QPointer<QObject>(context),
         done = std::move(done)]() mutable {
            NyroClipboardContent content = readThere();
            if (!content.image.isEmpty())
                content = imageContent(std::move(content.image), content.imageType, thumbnailPixels, scale);
            QMetaObject::invokeMethod(
                this,
                [context = std::move(context), done = std::move(done), content = std::move(content)] {
                    // Checked on this object's thread just before the call; on the reading thread
                    // the context could go away in between.
                    if (context)
                        done(content);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void NyroQtPasteboard::readInProcess(const NyroClipboardRequest &request, int thumbnailPixels, double scale,
                                     QObject *context, ContentHandler done)
{
    NyroClipboardContent content;
    const QClipboard *clipboard = QGuiApplication::clipboard();
    const QMimeData *data = clipboard ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
    // The hint is looked at before the text, so a marked password is not taken for ordinary text.
    if (data && data->data(passwordHintType).trimmed() == passwordHintSecret) {
        content.kind = NyroClipboardContent::Kind::withheld;
    } else if (data && data->hasText()) {
        QString text = data->text();
        // A text that is too long leaves the content as it was made, and no image is tried in its
        // place.
        if (!exceedsCharacters(text, request.longestCharacters)) {
            content.kind = NyroClipboardContent::Kind::text;
            content.text = std::move(text);
        }
    } else if (data) {
        const QStringList formats = data->formats();
        const auto image = std::find_if(formats.cbegin(), formats.cend(),
                                        [](const QString &format) { return format.startsWith(u"image/"); });
        if (image != formats.cend()) {
            QByteArray bytes = data->data(*image);
            // An image of exactly the limit is kept; one byte more is dropped.
            if (bytes.size() <= request.largestImageBytes)
                content = imageContent(std::move(bytes), *image, thumbnailPixels, scale);
        }
    }
    // Queued, so that here too the handler runs after read() has returned. Qt drops the call if
    // the context is destroyed first.
    QMetaObject::invokeMethod(
        context, [done = std::move(done), content = std::move(content)] { done(content); }, Qt::QueuedConnection);
}
