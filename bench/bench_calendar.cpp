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
// Then two calendars of their own, each in a store of its own:
//   counted rules:  one file of 300 events "FREQ=DAILY;COUNT=5000" begun in 2015 (and one of 200
//                   "FREQ=SECONDLY;COUNT=…"): first load and minute's load on a worker, and a step to the
//                   next week as the tab's button makes it, each with the longest main-thread stall
//   large folder:   NYRO_BENCH_CALENDAR_FILES single events (100,000 unless told), one file each, over ten
//                   years: resident memory before and after the first load, its time, a week step
// The large folder comes first, so that its resident figure is the calendar's alone.
#include "core/NyroStore.h"
#include "BenchWaits.h"
#include "NyroTestPlatform.h"
#include "platform/linux/calendar/NyroVdirEventStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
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

void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(data);
}

// A store on its own calendar root: the first load, the minute's load and a step to the next week, each
// timed from asking to the week on the main thread, with the longest main-thread stall meanwhile.
void loadsOf(const char *name, const QString &root, NyroTestPlatform &env, bool memory)
{
    NyroPlatform platform = env.platform();
    auto vdir = std::make_shared<NyroVdirEventStore>(root);
    platform.eventStore = vdir;
    std::unique_ptr<NyroStore> store;
    int answers = 0;
    LoopWatch watch;
    const auto timed = [&](const std::function<void()> &ask, double *stall) {
        waitAwake([] { return false; }, 20);
        watch.worst = 0;
        const int before = answers;
        QElapsedTimer timer;
        timer.start();
        ask();
        expectReached(waitAwake([&] { return answers > before; }, 600000), "the week arriving");
        *stall = watch.worst;
        return double(timer.nsecsElapsed()) / 1e6;
    };
    const double resident = residentMegabytes();
    double firstStall = 0;
    const double first = timed([&] {
        store = std::make_unique<NyroStore>(platform);
        store->routineTimer()->stop();
        QObject::connect(store.get(), &NyroStore::calendarEventsChanged, [&] { ++answers; });
    }, &firstStall);
    std::printf("%s first load:  %9.2f ms to the week, %lld events in it; longest main-thread stall %.2f ms\n",
                name, first, qlonglong(store->calendarEvents().size()), firstStall);
    if (memory)
        std::printf("%s resident memory: %.2f MB before the first load, %.2f MB after (%lld files known, %lld kept "
                    "parsed)\n",
                    name, resident, residentMegabytes(), qlonglong(vdir->cachedFiles()), qlonglong(vdir->parsedFiles()));
    QList<double> loads;
    double worstStall = 0;
    for (int i = 0; i < 5; ++i) {
        double stall = 0;
        loads << timed([&] { store->loadCalendar(); }, &stall);
        worstStall = std::max(worstStall, stall);
    }
    std::sort(loads.begin(), loads.end());
    std::printf("%s minute's load: %9.2f ms to the week (median of 5); longest main-thread stall %.2f ms\n", name,
                loads.at(2), worstStall);
    double stepStall = 0;
    double call = 0;
    const double step = timed([&] {
        call = millisecondsOf([&] { store->setCalendarVisibleStart(store->calendarVisibleStart().addDays(7)); });
    }, &stepStall);
    std::printf("%s week step:   %9.2f ms to the next week, %lld events in it; the click itself %.2f ms, longest "
                "main-thread stall %.2f ms\n",
                name, step, qlonglong(store->calendarEvents().size()), call, stepStall);
}

QByteArray wrapped(const QByteArray &events)
{
    return "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//bench//EN\n" + events + "END:VCALENDAR\n";
}

void largeFolder(NyroTestPlatform &env)
{
    const int files = qEnvironmentVariableIsSet("NYRO_BENCH_CALENDAR_FILES")
        ? qEnvironmentVariableIntValue("NYRO_BENCH_CALENDAR_FILES") : 100000;
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("calendars"));
    const QDate today = env.clock->now().toLocalTime().date();
    QDir().mkpath(root + QStringLiteral("/personal"));
    for (int i = 0; i < files; ++i) {
        const QDate day = today.addDays(i % 3650 - 3000);
        const QByteArray start = day.toString(QStringLiteral("yyyyMMdd")).toLatin1() + "T"
                               + QByteArray::number(80000 + (i % 10) * 10000).rightJustified(6, '0');
        writeFile(root + QStringLiteral("/personal/%1.ics").arg(i),
                  wrapped("BEGIN:VEVENT\nUID:large-" + QByteArray::number(i) + "\nDTSTAMP:20260101T000000Z\nSUMMARY:Meeting "
                          + QByteArray::number(i) + " with a longer title\nLOCATION:Room " + QByteArray::number(i % 40)
                          + "\nDESCRIPTION:Notes of the meeting, agenda and the people asked to come along.\n"
                            "DTSTART;TZID=Europe/Berlin:" + start + "\nDURATION:PT45M\n"
                            "BEGIN:VALARM\nACTION:DISPLAY\nDESCRIPTION:Reminder\nTRIGGER:-PT15M\nEND:VALARM\n"
                            "END:VEVENT\n"));
    }
    const QByteArray name = "calendar " + QByteArray::number(files) + " files,";
    loadsOf(name.constData(), root, env, true);
}

void countedRules(NyroTestPlatform &env)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("calendars"));
    QByteArray daily;
    for (int i = 0; i < 300; ++i)
        daily += "BEGIN:VEVENT\nUID:daily-" + QByteArray::number(i) + "\nDTSTAMP:20150101T000000Z\nSUMMARY:Daily "
               + QByteArray::number(i) + "\nDTSTART;TZID=Europe/Berlin:201501" + QByteArray::number(1 + i % 28).rightJustified(2, '0')
               + "T0" + QByteArray::number(7 + i % 3) + "0000\nDURATION:PT15M\nRRULE:FREQ=DAILY;COUNT=5000\nEND:VEVENT\n";
    writeFile(root + QStringLiteral("/personal/daily.ics"), wrapped(daily));
    loadsOf("calendar 300 daily COUNT=5000,", root, env, false);

    QTemporaryDir secondsDir;
    const QString seconds = secondsDir.filePath(QStringLiteral("calendars"));
    QByteArray often;
    for (int i = 0; i < 200; ++i)
        often += "BEGIN:VEVENT\nUID:often-" + QByteArray::number(i) + "\nDTSTAMP:20150101T000000Z\nSUMMARY:Often\n"
                 "DTSTART:20150101T000000Z\nRRULE:FREQ=SECONDLY;INTERVAL=" + QByteArray::number(1 + i % 7)
               + ";COUNT=" + QByteArray::number(100000 + i * 1000) + "\nEND:VEVENT\n";
    writeFile(seconds + QStringLiteral("/personal/often.ics"), wrapped(often));
    loadsOf("calendar 200 SECONDLY COUNT=,", seconds, env, false);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    {
        NyroTestPlatform large;
        largeFolder(large);
    }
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
    store.reset();
    countedRules(env);
    return 0;
}
