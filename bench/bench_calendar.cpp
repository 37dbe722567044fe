// Figures for the calendar on a root of 5,000 events in two calendars, 200 of them recurring (daily,
// weekly on two days, monthly by weekday; all begun two years ago), written the way khal writes them.
//   first load:     the week through the store's refreshCalendar with every file parsed (start-up)
//   minute's load:  the same once the files are known (median of 50), as the routine timer runs it
//   one change:     a load after a sync tool rewrote one file
//   memory:         resident size before and after 1,000 further loads
#include "core/NyroStore.h"
#include "NyroTestPlatform.h"
#include "platform/linux/NyroVdirEventStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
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
    const double first = millisecondsOf([&] { store = std::make_unique<NyroStore>(platform); });
    std::printf("calendar first load (store start-up):  %8.2f ms, %lld events in the week\n", first,
                qlonglong(store->calendarEvents().size()));

    QList<double> loads;
    for (int i = 0; i < 50; ++i)
        loads << millisecondsOf([&] { store->refreshCalendar(); });
    std::sort(loads.begin(), loads.end());
    std::printf("calendar minute's load (median of 50): %8.2f ms (max %.2f)\n", loads.at(25), loads.constLast());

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
    return 0;
}
