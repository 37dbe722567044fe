/*
 * Turns the pasteboard's text or raw image bytes into the content records the history takes, and
 * holds the limit checks for them. read() takes the text, measures it with exceedsCharacters() and
 * queues the answer to the context. The UTF-8 check trims a cut sequence, then hands the decoded
 * text to the same counter. The helpers are static and share no state.
 */
#include "platform/NyroPasteboard.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImageReader>
#include <QMetaObject>
#include <QTextBoundaryFinder>

void NyroPasteboard::read(const NyroClipboardRequest &request, QObject *context, ContentHandler done)
{
    // In-process pasteboards answer at once; the answer still comes later, like every other one.
    NyroClipboardContent content;
    if (std::optional<QString> text = this->text()) {
        // Text over the limit is not cut short: the answer goes out with kind nothing.
        if (!exceedsCharacters(*text, request.longestCharacters)) {
            content.kind = NyroClipboardContent::Kind::text;
            content.text = std::move(*text);
        }
    }
    QMetaObject::invokeMethod(
        context, [done = std::move(done), content = std::move(content)] { done(content); }, Qt::QueuedConnection);
}

bool NyroPasteboard::exceedsCharacters(QStringView text, qsizetype limit)
{
    // Every character takes at least one UTF-16 unit, and at most a handful in ordinary text.
    if (text.size() <= limit)
        return false;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), int(text.size()));
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1) {
        // With limit 1, an e plus a combining accent has two units but one boundary, so it does
        // not exceed.
        if (++count > limit)
            return true;
    }
    return false;
}

bool NyroPasteboard::exceedsCharactersInUtf8(const QByteArray &start, qsizetype limit)
{
    // Back over the last, possibly unfinished, sequence: its lead byte says how long it should be.
    qsizetype whole = start.size();
    for (qsizetype back = 1; back <= 4 && back <= start.size(); ++back) {
        const auto byte = uchar(start.at(start.size() - back));
        if ((byte & 0xc0) == 0x80)
            continue;
        const int length = byte < 0x80 ? 1 : byte >= 0xf0 ? 4 : byte >= 0xe0 ? 3 : byte >= 0xc0 ? 2 : 1;
        // A start ending in E2 82 meets its lead byte at back 2 with length 3, so both bytes are
        // dropped; a finished sequence stays.
        if (back < length)
            whole = start.size() - back;
        break;
    }
    return exceedsCharacters(QString::fromUtf8(start.constData(), whole), limit);
}

bool NyroPasteboard::isNeverFrom(const QStringList &windowClass, const QStringList &neverFrom)
{
    for (const QString &name : windowClass) {
        // Whole names are compared; an empty one is skipped so that it cannot match an empty
        // entry.
        if (!name.isEmpty() && neverFrom.contains(name, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

NyroClipboardContent NyroPasteboard::imageContent(QByteArray bytes, const QString &type, int thumbnailPixels,
                                                  double devicePixelRatio)
{
    NyroClipboardContent content;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!reader.canRead() || size.isEmpty())
        return content;
    // Decoders that can scale while they decode (JPEG) do; the others are scaled afterwards.
    const QSize thumbnail = size.scaled(QSize(thumbnailPixels, thumbnailPixels), Qt::KeepAspectRatio)
                                .boundedTo(size)
                                .expandedTo(QSize(1, 1));
    // Not enlarged and never empty: for 200 pixels, 4000x3000 gives 200x150, 50x40 stays as it is,
    // and 4000x10 gives 200x1 instead of a height of 0.
    reader.setScaledSize(thumbnail);
    QImage image = reader.read();
    if (image.isNull())
        return content;
    if (image.size() != thumbnail)
        image = image.scaled(thumbnail, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image.setDevicePixelRatio(devicePixelRatio);
    content.kind = NyroClipboardContent::Kind::image;
    content.thumbnail = std::move(image);
    content.imageSize = size;
    content.imageType = type;
    content.digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
    // Moved last, since the reader's buffer and the digest both need these bytes.
    content.image = std::move(bytes);
    return content;
}
