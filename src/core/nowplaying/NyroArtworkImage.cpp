#include "core/nowplaying/NyroArtworkImage.h"

#include "core/nowplaying/NyroPngCover.h"

#include <QBuffer>
#include <QImageReader>

namespace NyroArtworkImage {

namespace {
QSize decodedSize(QSize size)
{
    // Views fill their square from the middle, so the shorter side decides. Halved while it stays at
    // least as long as it is ever shown: JPEG then decodes straight at that size, cheaper than whole, and
    // no picture is scaled by a fraction that costs more than the pixels it saves.
    int halvings = 0;
    while (size.isValid() && (qMin(size.width(), size.height()) >> (halvings + 1)) >= shownSide)
        ++halvings;
    if (halvings > 0) {
        const int step = 1 << halvings;
        size = QSize((size.width() + step - 1) / step, (size.height() + step - 1) / step);
    }
    if (size.isValid() && (size.width() > maxSide || size.height() > maxSide))
        size = size.scaled(maxSide, maxSide, Qt::KeepAspectRatio);
    return size;
}
} // namespace

QImage decode(const QByteArray &bytes)
{
    if (bytes.isEmpty() || bytes.size() > maxBytes)
        return {};
    if (const QImage png = NyroPngCover::decode(bytes, qsizetype(allocationLimitMb) * 1024 * 1024); !png.isNull()) {
        const QSize size = decodedSize(png.size());
        return size == png.size() ? png : png.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(allocationLimitMb);
    reader.setAutoTransform(true);
    const QSize size = decodedSize(reader.size());
    if (size != reader.size())
        reader.setScaledSize(size);
    return reader.read();
}

} // namespace NyroArtworkImage
