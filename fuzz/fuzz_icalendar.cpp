// Calendar files, as any program or sync tool may write them: parsing and expanding one week stays
// bounded whatever the rules, zones and dates say.
#include "platform/linux/calendar/NyroICalendarFile.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto file = NyroICalendarFile::parse(bytes, QStringLiteral("fuzz"));
    const QDateTime start(QDate(2026, 3, 2), QTime(0, 0), Qt::UTC);
    const auto occurrences = file->occurrences(start, start.addDays(7));
    if (occurrences.size() > file->componentCount() * NyroICalendarFile::mostOccurrencesPerEvent)
        __builtin_trap();
    return 0;
}
