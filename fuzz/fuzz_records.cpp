// The shelf's and the to-dos' JSON: whatever decodes must encode and decode to the same records.
#include "core/NyroRecords.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray json(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const auto files = NyroRecordCoding::decodeFiles(json)) {
        if (NyroRecordCoding::decodeFiles(NyroRecordCoding::encodeFiles(*files)) != files)
            __builtin_trap();
    }
    if (const auto tasks = NyroRecordCoding::decodeTasks(json)) {
        if (NyroRecordCoding::decodeTasks(NyroRecordCoding::encodeTasks(*tasks)) != tasks)
            __builtin_trap();
    }
    return 0;
}
