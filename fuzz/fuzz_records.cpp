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
    // Read leniently (as a file edited by hand is), what is written back reads the same, unread
    // entries included.
    if (const auto files = NyroRecordCoding::decodeFilesLeniently(json)) {
        const auto again = NyroRecordCoding::decodeFilesLeniently(NyroRecordCoding::encodeFiles(files->records, files->unread));
        if (!again || again->records != files->records || again->unread != files->unread)
            __builtin_trap();
    }
    if (const auto tasks = NyroRecordCoding::decodeTasksLeniently(json)) {
        const auto again = NyroRecordCoding::decodeTasksLeniently(NyroRecordCoding::encodeTasks(tasks->records, tasks->unread));
        if (!again || again->records != tasks->records || again->unread != tasks->unread)
            __builtin_trap();
    }
    return 0;
}
