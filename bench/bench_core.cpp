// Figures for the store's hot paths and for start-up.
//   quiet tick:        one routine tick when nothing changed (target < 5 µs)
//   compactSize:       with 30 files, 100 to-dos, 16 downloads, 200 events in the week (target < 20 µs)
//   start-up:          `nyro` with a populated settings file, to its first event-loop turn (target < 300 ms)
#include "core/NyroStore.h"
#include "NyroTestPlatform.h"
#include "platform/linux/system/NyroSystemClock.h"
#include "platform/NyroPasteboard.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <cstdio>

namespace {
// The pasteboard's answer to "anything new?" is one integer; the real one is measured in the display tests.
class QuietPasteboard : public NyroPasteboard {
public:
    // A count that stays the same means there is nothing new to read, so a tick after the first
    // measures only the asking.
    qint64 changeCount() const override { return 7; }
    std::optional<QString> text() const override { return std::nullopt; }
    void setText(const QString &) override {}
};

// One pair of clock readings spans the whole loop, so the timer's own cost is spread over all
// iterations. The mean still includes the call itself, and iterations must be above zero.
template <typename F>
double nanosecondsPerCall(F &&f, int iterations)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < iterations; ++i)
        f();
    return double(timer.nsecsElapsed()) / iterations;
}

void populate(NyroStore &store, const QString &folder, const QDateTime &now)
{
    QList<NyroFile> files;
    for (int i = 0; i < 30; ++i)
        files.append({QUuid::createUuid(), folder});
    store.setFiles(files);
    QList<NyroTask> tasks;
    for (int i = 0; i < 100; ++i)
        tasks.append({QUuid::createUuid(), QStringLiteral("task %1").arg(i), i % 3 == 0});
    store.setTasks(tasks);
    QList<NyroDownload> downloads;
    for (int i = 0; i < 16; ++i)
        downloads.append({QStringLiteral("/d/%1.part").arg(i), QStringLiteral("%1.part").arg(i), now, i % 2 == 0});
    store.setDownloads(downloads);
    QList<NyroEvent> events;
    // Each event lasts 3600 s and starts 3000 s after the one before, so neighbours overlap by 600
    // s. Event 0 ends right at now, event 1 began 600 s ago, and event 199 ends 597,000 s ahead,
    // just under seven days.
    for (int i = 0; i < 200; ++i)
        events.append({QString::number(i), QStringLiteral("e"), now.addSecs(i * 3000 - 3600), now.addSecs(i * 3000), i % 7 == 0, {}});
    store.setCalendarEvents(events);
}
} // namespace

int main(int argc, char *argv[])
{
    // Has to come before QApplication, which picks its platform plugin when constructed. An empty
    // value counts as unset.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    NyroTestPlatform env;
    NyroPlatform platform = env.platform();
    // Both replacements go in before the store is built from the platform. The system clock also
    // matches the current time that populate() is given below.
    platform.pasteboard = std::make_shared<QuietPasteboard>();
    platform.clock = std::make_shared<NyroSystemClock>();
    NyroStore store(platform);
    // From here on ticks come only from the explicit calls, so none lands inside a measured loop.
    store.routineTimer()->stop();
    store.setClipboardEnabled(true);
    store.tick();
    populate(store, env.dir.path(), QDateTime::currentDateTimeUtc());

    const double tick = nanosecondsPerCall([&] { store.tick(); }, 200000);
    // Collects the results and feeds the exit code, so the measured calls can't be dropped as
    // unused.
    double sink = 0;
    const double compact = nanosecondsPerCall([&] { sink += store.compactSize().width(); }, 20000);
    const double activities = nanosecondsPerCall([&] { sink += store.notchActivities().size(); }, 20000);
    std::printf("quiet tick:              %8.2f µs   (target < 5 µs)\n", tick / 1000);
    std::printf("compactSize (no notch):  %8.2f µs\n", compact / 1000);
    // Set only after the first compactSize and notchActivities runs, which must see the store
    // without a notch.
    store.setNativeNotchSize(QSizeF(185, 32));
    const double compactNotch = nanosecondsPerCall([&] { sink += store.compactSize().width(); }, 20000);
    std::printf("compactSize (notch):     %8.2f µs   (target < 20 µs)\n", compactNotch / 1000);
    std::printf("notchActivities:         %8.2f µs\n", activities / 1000);

    // Start-up of the real program with the settings just written.
    env.defaults->sync();
    const QString binary = QCoreApplication::applicationDirPath() + QStringLiteral("/../nyro");
    if (QFile::exists(binary) && !qEnvironmentVariableIsEmpty("DISPLAY")) {
        QTemporaryDir runtime;
        QProcessEnvironment processEnv = QProcessEnvironment::systemEnvironment();
        processEnv.insert("XDG_CONFIG_HOME", env.dir.path());
        processEnv.insert("NYRO_RUNTIME_DIR", runtime.path());
        processEnv.insert("NYRO_EXIT_AFTER_START", "1");
        // The copied environment carries the platform set at the top of main, offscreen by
        // default. Without it the program uses the real display, hence the DISPLAY check.
        processEnv.remove("QT_QPA_PLATFORM");
        QList<double> times;
        for (int i = 0; i < 5; ++i) {
            QProcess nyro;
            nyro.setProcessEnvironment(processEnv);
            nyro.start(binary);
            nyro.waitForFinished(20000);
            const QByteArray out = nyro.readAllStandardOutput();
            const qsizetype at = out.indexOf("start-up ms: ");
            // The label is 13 characters long and the rest of the output is parsed as one number,
            // so that number must come last. A run without the label is left out of the median.
            if (at >= 0)
                times.append(out.mid(at + 13).trimmed().toDouble());
        }
        std::sort(times.begin(), times.end());
        if (!times.isEmpty())
            std::printf("start-up to event loop:  %8.1f ms median of %lld (target < 300 ms)\n", times.at(times.size() / 2),
                        qsizetype(times.size()));
    } else {
        std::printf("start-up: skipped (needs the nyro program and a DISPLAY)\n");
    }
    // Gives 0 unless the sum is negative.
    return sink < 0;
}
