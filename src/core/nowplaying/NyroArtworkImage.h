#pragma once

#include <QByteArray>
#include <QImage>

// Cover images from bytes that players hand over. Bytes past the cap are not decoded at all, and a
// picture larger than a cover needs is decoded at cover size, so that neither a huge file nor a small
// file announcing enormous dimensions costs much memory or time.
namespace NyroArtworkImage {

inline constexpr qsizetype maxBytes = 5 * 1024 * 1024;
inline constexpr int maxSide = 1024;
// The most pixels a cover's shorter side is ever drawn with: the Music tab's 197-point tile at twice the
// density. Pictures twice as large or more are decoded at a half, quarter… that is still at least this.
inline constexpr int shownSide = 394;
// Memory one decoding may claim, in megabytes.
inline constexpr int allocationLimitMb = 64;

// A null image when the bytes are empty, too many or no picture.
QImage decode(const QByteArray &bytes);

} // namespace NyroArtworkImage
