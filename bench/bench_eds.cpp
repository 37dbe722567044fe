// Figures for calendars of Evolution Data Server: one local calendar of 5,000 events (200 recurring, begun
// two years ago), served by the real EDS on a bus of the benchmark's own, read through the store.
//   first load:   from the store's start to the week shown (registry, calendar, expansion)
//   one change:   from another program adding an event to the store showing it
//   longest main-thread stall: the largest gap between ticks of a 1 ms timer on the main thread while
//                 both happen (the store's own reloads included), and the main thread's own CPU time in
//                 it (the rest it spent waiting for a core while EDS's services worked)
#include "core/NyroStore.h"
#include "BenchWaits.h"
#include "NyroTestPlatform.h"
#include "platform/linux/calendar/NyroEdsEventStore.h"
#include "PrivateSessionBus.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>

namespace {
const char *rules[] = {"RRULE:FREQ=DAILY\n", "RRULE:FREQ=WEEKLY;BYDAY=MO,TH\n", "RRULE:FREQ=MONTHLY;BYDAY=2TU\n"};

QByteArray event(int i, const QDate &week)
{
    const bool recurring = i % 25 == 0;
    const QDate day = recurring ? week.addYears(-2) : week.addDays(i % 400 - 200);
    const QByteArray start = day.toString(QStringLiteral("yyyyMMdd")).toLatin1() + "T"
                           + QByteArray::number(80000 + (i % 10) * 10000).rightJustified(6, '0') + "Z";
    return "BEGIN:VEVENT\nSUMMARY:Event " + QByteArray::number(i) + "\nDTSTART:" + start
         + "\nDURATION:PT1H\nDTSTAMP:20260101T000000Z\nUID:event-" + QByteArray::number(i) + "\n"
         + (recurring ? QByteArray(rules[i / 25 % 3]) : QByteArray()) + "END:VEVENT\n";
}

bool write(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(name, QDir(home.path()).filePath(QString::fromLatin1(name)).toUtf8());
    qputenv("GSETTINGS_BACKEND", "memory");

    NyroTestPlatform env;
    const QDate week = env.clock->now().toLocalTime().date();
    QByteArray calendar = "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//bench//EN\n";
    for (int i = 0; i < 5000; ++i)
        calendar += event(i, week);
    calendar += "END:VCALENDAR\n";
    const QString file = home.filePath(QStringLiteral("bench.ics"));
    write(file, calendar);
    write(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/evolution/sources/nyro-bench.source"),
          "[Data Source]\nDisplayName=Bench\nEnabled=true\nParent=local-stub\n\n[Calendar]\nBackendName=local\n\n"
          "[Local Backend]\nCustomFile=file://" + QFile::encodeName(file) + "\n");
    PrivateSessionBus bus;
    if (!bus.isValid()) {
        std::printf("eds: no private bus\n");
        return 1;
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());

    LoopWatch watch;
    QElapsedTimer timer;
    timer.start();
    NyroPlatform platform = env.platform();
    auto eds = std::make_shared<NyroEdsEventStore>();
    platform.eventStore = eds;
    NyroStore store(platform);
    // Looked at every millisecond while the watch runs: without copying the lists, which would be the
    // benchmark's own stall.
    const auto shows = [&](const QString &name) {
        const auto named = [&](const NyroEvent &e) { return e.name == name; };
        const auto &upcoming = store.upcomingEvents();
        const auto &week = store.calendarEvents();
        return std::any_of(upcoming.cbegin(), upcoming.cend(), named)
               || std::any_of(week.cbegin(), week.cend(), named);
    };
    // Event 0 recurs daily: it is in every week.
    if (!waitAwake([&] { return shows(QStringLiteral("Event 0")); }, 120000)) {
        std::printf("eds: the week never arrived\n");
        return 1;
    }
    const double firstLoad = double(timer.nsecsElapsed()) / 1e6;
    const int count = int(store.calendarEvents().size());

    const QDateTime start = env.clock->now().addSecs(3600).toUTC();
    QProcess client;
    timer.restart();
    client.start(QStringLiteral(NYRO_TEST_TOOLS_DIR "/nyro_eds_client"),
                 {QStringLiteral("add"), QStringLiteral("nyro-bench"),
                  QStringLiteral("BEGIN:VEVENT\nUID:added\nDTSTAMP:20260101T000000Z\nSUMMARY:Added\nDTSTART:")
                      + start.toString(QStringLiteral("yyyyMMddTHHmmssZ"))
                      + QStringLiteral("\nDURATION:PT1H\nEND:VEVENT\n")});
    watch.resume(); // forking the other program is the benchmark's own doing
    if (!waitAwake([&] { return shows(QStringLiteral("Added")); }, 120000)) {
        std::printf("eds: the change never arrived\n");
        return 1;
    }
    const double change = double(timer.nsecsElapsed()) / 1e6;
    client.waitForFinished(10000);

    std::printf("eds first load (5,000 events, %d in the week):  %.0f ms\n", count, firstLoad);
    std::printf("eds one change, another program to the store:   %.0f ms\n", change);
    std::printf("eds longest main-thread stall:                   %.1f ms, of which %.2f ms the main thread's own CPU\n",
                watch.worst, watch.worstCpu);
    return 0;
}
