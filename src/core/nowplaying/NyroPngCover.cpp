#include "core/nowplaying/NyroPngCover.h"

#include <QtEndian>
#include <cstdlib>
#include <cstring>
#include <libdeflate.h>
#include <memory>

namespace {

constexpr char signature[] = "\x89PNG\r\n\x1a\n";

quint32 bigEndian(const char *at) { return qFromBigEndian<quint32>(at); }

// The filters of one row undone in place; `above` is the row before, already undone (zeros for the first).
bool unfilter(uchar *row, const uchar *above, qsizetype length, int bpp, uchar filter)
{
    switch (filter) {
    case 0: return true;
    case 1:
        for (qsizetype i = bpp; i < length; ++i)
            row[i] = uchar(row[i] + row[i - bpp]);
        return true;
    case 2:
        for (qsizetype i = 0; i < length; ++i)
            row[i] = uchar(row[i] + above[i]);
        return true;
    case 3:
        for (qsizetype i = 0; i < bpp; ++i)
            row[i] = uchar(row[i] + (above[i] >> 1));
        for (qsizetype i = bpp; i < length; ++i)
            row[i] = uchar(row[i] + ((row[i - bpp] + above[i]) >> 1));
        return true;
    case 4:
        for (qsizetype i = 0; i < bpp; ++i)
            row[i] = uchar(row[i] + above[i]);
        for (qsizetype i = bpp; i < length; ++i) {
            const int a = row[i - bpp], b = above[i], c = above[i - bpp];
            const int p = a + b - c;
            const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
            row[i] = uchar(row[i] + (pa <= pb && pa <= pc ? a : pb <= pc ? b : c));
        }
        return true;
    }
    return false;
}

struct Decompressor {
    void operator()(libdeflate_decompressor *d) const { libdeflate_free_decompressor(d); }
};

} // namespace

namespace NyroPngCover {

QImage decode(const QByteArray &bytes, qsizetype maxBytes)
{
    const char *data = bytes.constData();
    const qsizetype size = bytes.size();
    if (size < 8 + 25 || std::memcmp(data, signature, 8) != 0)
        return {};
    // IHDR first: 13 bytes.
    if (bigEndian(data + 8) != 13 || std::memcmp(data + 12, "IHDR", 4) != 0)
        return {};
    const quint32 width = bigEndian(data + 16), height = bigEndian(data + 20);
    const uchar depth = uchar(data[24]), colour = uchar(data[25]);
    if (width == 0 || height == 0 || width > 1u << 16 || height > 1u << 16 || depth != 8
        || (colour != 2 && colour != 6) || data[26] != 0 || data[27] != 0 || data[28] != 0)
        return {};
    const int bpp = colour == 2 ? 3 : 4;
    if (qint64(width) * height * 4 > maxBytes)
        return {};

    QByteArray compressed;
    bool ended = false;
    for (qsizetype at = 8 + 25; !ended;) {
        if (size - at < 12)
            return {};
        const quint32 length = bigEndian(data + at);
        if (length > quint32(size - at - 12))
            return {};
        const char *type = data + at + 4;
        if (std::memcmp(type, "IDAT", 4) == 0) {
            compressed.append(data + at + 8, length);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            ended = true;
        } else if (std::memcmp(type, "PLTE", 4) != 0 && (type[0] & 0x20) == 0) {
            return {}; // a critical chunk this reader does not know
        } else if (std::memcmp(type, "iCCP", 4) == 0 || std::memcmp(type, "gAMA", 4) == 0
                   || std::memcmp(type, "cHRM", 4) == 0 || std::memcmp(type, "tRNS", 4) == 0
                   || std::memcmp(type, "eXIf", 4) == 0) {
            return {}; // colours, transparency or orientation that the general reader applies
        }
        at += 12 + qsizetype(length);
    }

    const qsizetype stride = qsizetype(width) * bpp;
    const qsizetype rawSize = (stride + 1) * qsizetype(height);
    const std::unique_ptr<libdeflate_decompressor, Decompressor> inflater(libdeflate_alloc_decompressor());
    if (!inflater)
        return {};
    const auto inflate = [&](uchar *into) {
        size_t produced = 0;
        return libdeflate_zlib_decompress(inflater.get(), compressed.constData(), size_t(compressed.size()), into,
                                          size_t(rawSize), &produced) == LIBDEFLATE_SUCCESS
            && produced == size_t(rawSize);
    };

    // Fresh memory costs a page fault every 4 KiB, which for a cover adds up to a good part of the inflating:
    // an RGB picture's filtered rows (3 bytes a pixel, a filter byte a row) are inflated into the end of
    // the picture's own buffer (4 bytes a pixel) and widened from the front. Widened row y ends at
    // (y + 1) * 4W, never past the start of filtered row y + 1 at H(W - 1) + (y + 1)(3W + 1).
    QImage image(int(width), int(height), colour == 2 ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    if (image.isNull() || image.bytesPerLine() != qsizetype(width) * 4)
        return {};
    std::unique_ptr<uchar[]> separate;
    uchar *raw = image.bits() + (image.sizeInBytes() - rawSize);
    if (bpp == 4) { // its rows are longer than the picture's: a buffer of their own
        separate.reset(new (std::nothrow) uchar[size_t(rawSize)]);
        if (!separate)
            return {};
        raw = separate.get();
    }
    if (!inflate(raw))
        return {};
    compressed = QByteArray(); // before the next allocation, which may then reuse it

    // The row above, undone: the filters need it, and in place it is soon written over.
    const std::unique_ptr<uchar[]> above(new uchar[size_t(stride)]());
    for (quint32 y = 0; y < height; ++y) {
        uchar *row = raw + qsizetype(y) * (stride + 1);
        if (!unfilter(row + 1, above.get(), stride, bpp, row[0]))
            return {};
        std::memcpy(above.get(), row + 1, size_t(stride));
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(int(y)));
        const uchar *p = above.get();
        if (bpp == 3) {
            for (quint32 x = 0; x < width; ++x, p += 3)
                line[x] = qRgb(p[0], p[1], p[2]);
        } else {
            for (quint32 x = 0; x < width; ++x, p += 4)
                line[x] = qRgba(p[0], p[1], p[2], p[3]);
        }
    }
    return image;
}

} // namespace NyroPngCover
