// String tables: any bytes, as a translator's editor might leave a table.
#include "core/NyroLanguage.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString source = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)NyroLanguage::parseStringsTable(source);
    return 0;
}
