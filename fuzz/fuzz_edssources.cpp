// The sources of Evolution Data Server's registry, whose Data text any program on the session bus can
// write: each reads, and which are calendars in use is decided without a loop, whatever names whom.
#include "platform/linux/calendar/NyroEdsSources.h"

#include <QRegularExpression>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Sources apart at each NUL; each is named by its place and may name any other as its parent.
    const QList<QByteArray> parts = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).split('\0');
    QList<NyroEdsSource> sources;
    for (qsizetype i = 0; i < parts.size() && i < 64; ++i) {
        NyroEdsSource source = NyroEdsSources::read(QString::number(i), QString::fromUtf8(parts[i]), {"de_DE", "de"});
        static const QRegularExpression colour(QStringLiteral("^(#[0-9A-F]{6})?$"));
        if (!colour.match(source.colour).hasMatch())
            __builtin_trap();
        sources << source;
    }
    const QList<NyroEdsSource> inUse = NyroEdsSources::enabledCalendars(sources);
    if (inUse.size() > sources.size())
        __builtin_trap();
    for (const NyroEdsSource &source : inUse) {
        if (!source.calendar || !source.enabled)
            __builtin_trap();
    }
    return 0;
}
