#pragma once

#include <QByteArray>
#include <QImage>

// Covers are mostly 8-bit RGB or RGBA PNGs, and inflating their pixels is most of what a track change
// costs. This reads just that kind, with libdeflate (about twice as fast as zlib) and no checksums; every
// other kind of PNG, and any surprise in the bytes, is left to the general image reader.
namespace NyroPngCover {

// The picture: RGB32 for RGB, ARGB32 for RGBA, as the general reader gives them. Null when the bytes are
// not a PNG of that kind, are damaged, or would need more than `maxBytes` of pixels.
QImage decode(const QByteArray &bytes, qsizetype maxBytes);

} // namespace NyroPngCover
