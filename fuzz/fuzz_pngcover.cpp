// Cover bytes from a player, read by the quick PNG reader: whatever arrives, it answers with a picture
// or with nothing, within its memory cap.
#include "core/nowplaying/NyroPngCover.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)NyroPngCover::decode(bytes, 4 << 20);
    return 0;
}
