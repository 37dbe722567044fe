// Figures for the calendar on a root of 5,000 events in two calendars, 200 of them recurring (daily,
// weekly on two days, monthly by weekday; all begun two years ago), written the way khal writes them.
//   first load:     the week at start-up with every file parsed, on a worker: time to the week and the
//                   longest main-thread stall meanwhile
//   minute's load:  the same once the files are known (median of 50), as the routine timer runs it, with
//                   the longest main-thread stall over all 50
//   on the main thread: the same load where it must answer at once (a move of the week, a saved event)
//   one change:     a load after a sync tool rewrote one file
//   memory:         resident size before and after 1,000 further loads
//   routine tick:   one tick with the default reminder on, checking every event still to come (median
//                   of 2,000 runs of 100 ticks)
#include "core/NyroStore.h"
#include "BenchWaits.h"
#include "NyroTestPlatform.h"
#include "platform/linux/calendar/NyroVdirEventStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {
const char *rules[] = {"RRULE:FREQ=DAILY\n", "RRULE:FREQ=WEEKLY;BYDAY=MO,TH\n", "RRULE:FREQ=MONTHLY;BYDAY=2TU\n"};

QByteArray eventFile(int i, const QDate &week)
{
    const bool recurring = i % 25 == 0; // 200 of 5,000
    const QDate day = recurring ? week.addYears(-2) : week.addDays(i % 400 - 200);
    const QByteArray start = day.toString(QStringLiteral("yyyyMMdd")).toLatin1() + "T"
                           + QByteArray::number(80000 + (i % 10) * 10000).rightJustified(6, '0');
    return "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//bench//EN\nBEGIN:VEVENT\nSUMMARY:Event " + QByteArray::number(i)
         + "\nDTSTART;TZID=Europe/Berlin:" + start + "\nDURATION:PT1H\nDTSTAMP:20260101T000000Z\nUID:event-"
         + QByteArray::number(i) + "\n" + (recurring ? QByteArray(rules[i / 25 % 3]) : QByteArray())
         + "END:VEVENT\nEND:VCALENDAR\n";
}

double residentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

double millisecondsOf(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("calendars"));
    NyroTestPlatform env;
    const QDate week = env.clock->now().toLocalTime().date();
    for (int i = 0; i < 5000; ++i) {
        const QString folder = QDir(root).filePath(i % 2 ? QStringLiteral("work") : QStringLiteral("home"));
        QDir().mkpath(folder);
        QFile file(QDir(folder).filePath(QStringLiteral("event-%1.ics").arg(i)));
        file.open(QIODevice::WriteOnly);
        file.write(eventFile(i, week));
    }

    NyroPlatform platform = env.platform();
    auto vdir = std::make_shared<NyroVdirEventStore>(root);
    platform.eventStore = vdir;
    std::unique_ptr<NyroStore> store;
    int answers = 0;
    // One load on a worker, from asking to the week on the main thread.
    const auto loadOnWorker = [&](const std::function<void()> &ask) {
        const int before = answers;
        QElapsedTimer timer;
        timer.start();
        ask();
        expectReached(waitAwake([&] { return answers > before; }), "the week arriving");
        return double(timer.nsecsElapsed()) / 1e6;
    };
    LoopWatch watch;
    waitAwake([] { return false; }, 20);
    watch.worst = 0;
    const double first = loadOnWorker([&] {
        store = std::make_unique<NyroStore>(platform);
        store->routineTimer()->stop();
        QObject::connect(store.get(), &NyroStore::calendarEventsChanged, [&] { ++answers; });
    });
    std::printf("calendar first load (store start-up):  %8.2f ms to the week, %lld events in it; "
                "longest main-thread stall %.2f ms\n",
                first, qlonglong(store->calendarEvents().size()), watch.worst);

    QList<double> loads;
    waitAwake([] { return false; }, 20);
    watch.worst = 0;
    QElapsedTimer span;
    span.start();
    for (int i = 0; i < 50; ++i)
        loads << loadOnWorker([&] { store->loadCalendar(); });
    const double stall = watch.worst;
    const double stallCpu = watch.worstCpu;
    // The same time with nothing to do: what the machine's other work alone costs the main thread.
    const int took = int(span.elapsed());
    watch.worst = 0;
    waitAwake([] { return false; }, took);
    std::sort(loads.begin(), loads.end());
    std::printf("calendar minute's load (median of 50): %8.2f ms to the week (max %.2f); longest main-thread "
                "stall %.2f ms, %.2f ms of it the main thread's own CPU (%.2f ms idle over the same %d ms)\n",
                loads.at(25), loads.constLast(), stall, stallCpu, watch.worst, took);

    QList<double> mainLoads;
    for (int i = 0; i < 50; ++i)
        mainLoads << millisecondsOf([&] { store->refreshCalendar(); });
    std::sort(mainLoads.begin(), mainLoads.end());
    std::printf("calendar load on the main thread:      %8.2f ms median of 50 (max %.2f)\n", mainLoads.at(25),
                mainLoads.constLast());

    QFile changed(QDir(root).filePath(QStringLiteral("home/event-2.ics")));
    changed.open(QIODevice::WriteOnly | QIODevice::Truncate);
    changed.write(eventFile(2, week).replace("Event 2", "Event two, renamed"));
    changed.close();
    std::printf("calendar load after one change:        %8.2f ms\n", millisecondsOf([&] { store->refreshCalendar(); }));

    const double before = residentMegabytes();
    for (int i = 0; i < 1000; ++i)
        store->refreshCalendar();
    std::printf("calendar memory across 1,000 loads:    %8.2f MB -> %.2f MB, %lld files kept\n", before,
                residentMegabytes(), qlonglong(vdir->cachedFiles()));

    store->setDefaultReminder(10);
    QList<double> ticks;
    for (int run = 0; run < 2000; ++run) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < 100; ++i)
            store->tick();
        ticks.append(double(timer.nsecsElapsed()) / 100 / 1000);
    }
    std::sort(ticks.begin(), ticks.end());
    std::printf("calendar routine tick with reminders:  %8.2f µs median (max %.2f), %lld events to come\n",
                ticks.at(1000), ticks.constLast(), qlonglong(store->upcomingEvents().size()));
    return 0;
}
