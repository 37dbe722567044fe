// Figures for the everyday tools under load.
//   downloads list, N files:   the listing itself (on the scanner's thread), median of 5
//   downloads, 50,000 files:   a refresh through the store; the longest the main thread was busy
//                              (largest gap between 1 ms timer firings) while the listing ran, and
//                              the same over 300 ms with nothing to do (what the machine adds)
//   note keystroke, 1 MB note: one key typed into the Notes tab, the store and the settings
//                              hand-over included (main thread), median and worst of 200
//   settings write, 1 MB note: what the write costs its thread (was the main thread's, per key)
//   to-dos tab, 5,000 to-dos:  from building the tab to its list's first paint
//   to-do toggle:              one toggle with the tab shown, the list re-encoded whole (main thread)
#include "core/NyroStore.h"
#include "downloads/NyroDownloadsScanner.h"
#include "notes/NyroNotesView.h"
#include "notes/NyroTaskList.h"
#include "notes/NyroTasksView.h"
#include "NyroTestPlatform.h"
#include "BenchWaits.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {
void makeFiles(const QString &folder, int count)
{
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        QFile file(folder + QStringLiteral("/download-%1.bin").arg(i));
        file.open(QIODevice::WriteOnly);
    }
}

template <typename Condition> void waitUntil(Condition done)
{
    if (!QTest::qWaitFor(done, 60000))
        std::fprintf(stderr, "bench_tools: waited in vain\n");
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double listing(const QString &folder)
{
    std::vector<double> runs;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        const auto result = NyroDownloadsScanner::list(folder, NyroStore::downloadsListLength);
        runs.push_back(t.nsecsElapsed() / 1e6);
        Q_ASSERT(result.newest.size() == NyroStore::downloadsListLength);
    }
    return median(runs);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    const QString downloads = home.filePath(QStringLiteral("Downloads"));

    // Downloads
    QTemporaryDir ten;
    makeFiles(ten.path(), 10000);
    std::printf("downloads list, 10,000 files:  %.2f ms\n", listing(ten.path()));
    makeFiles(downloads, 50000);
    std::printf("downloads list, 50,000 files:  %.2f ms\n", listing(downloads));
    {
        NyroTestPlatform env;
        NyroStore store(env.platform());
        store.routineTimer()->stop();
        waitUntil([&] { return !store.isScanningDownloads(); });
        LoopWatch watch;
        QTest::qWait(20);
        watch.worst = 0;
        QTest::qWait(300); // the same wait with nothing to do, for comparison on a busy machine
        const double idle = watch.worst;
        watch.worst = 0;
        QElapsedTimer call;
        call.start();
        store.refreshDownloads();
        const double asked = call.nsecsElapsed() / 1e6;
        waitUntil([&] { return !store.isScanningDownloads(); });
        QTest::qWait(5);
        std::printf("downloads, 50,000 files:       refresh call %.3f ms, longest main-thread stall %.2f ms "
                    "(%.2f ms idle)\n",
                    asked, watch.worst, idle);
    }

    // Note
    for (const int megabytes : {1, 2}) {
        NyroTestPlatform env;
        NyroStore store(env.platform());
        store.routineTimer()->stop();
        store.setNote(QStringLiteral("A line of a long note, typed over many days.\n").repeated(megabytes * 1024 * 1024 / 45));
        waitUntil([&] { return !env.defaults->hasUnsavedChanges(); });
        NyroNotesView view(&store);
        view.resize(640, 300);
        view.show();
        waitUntil([&] { return view.isVisible(); });
        QTest::qWait(50);
        QTextEdit *editor = view.editor();
        editor->setFocus();
        editor->moveCursor(QTextCursor::End);
        std::vector<double> keys;
        LoopWatch watch; // also sees the save that follows the typing
        waitAwake([] { return false; }, 20);
        watch.worst = 0;
        for (int i = 0; i < 200; ++i) {
            QElapsedTimer t;
            t.start();
            QTest::keyClick(editor, char('a' + i % 26));
            QCoreApplication::sendPostedEvents(); // the settings hand-over and the repaint
            QCoreApplication::processEvents();
            keys.push_back(t.nsecsElapsed() / 1e6);
            waitAwake([] { return false; }, 2);
        }
        waitAwake([] { return false; }, NyroStore::noteSaveDelayMs + 200);
        std::printf("note keystroke, %d MB note:     median %.2f ms, worst %.2f ms; longest main-thread stall while "
                    "typing and saving %.2f ms (%lld bytes)\n",
                    megabytes, median(keys), *std::max_element(keys.begin(), keys.end()), watch.worst,
                    qlonglong(store.note().toUtf8().size()));
        waitUntil([&] { return !env.defaults->hasUnsavedChanges(); });
        QElapsedTimer w;
        w.start();
        env.defaults->sync();
        std::printf("settings write, %d MB note:     %.2f ms on the writer's thread\n", megabytes, w.nsecsElapsed() / 1e6);
    }

    // To-dos
    {
        NyroTestPlatform env;
        NyroStore store(env.platform());
        store.routineTimer()->stop();
        QList<NyroTask> tasks;
        for (int i = 0; i < 5000; ++i)
            tasks.append(NyroTask{QUuid::createUuid(), QStringLiteral("To-do number %1, with a few words").arg(i), i % 4 == 0});
        tasks[10].title = QStringLiteral("x").repeated(100000);
        store.setTasks(tasks);
        QElapsedTimer t;
        double painted = -1;
        t.start();
        NyroTasksView view(&store);
        struct FirstPaint : QObject {
            QElapsedTimer *clock;
            double *at;
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::Paint && *at < 0)
                    *at = clock->nsecsElapsed() / 1e6;
                return false;
            }
        } filter;
        filter.clock = &t;
        filter.at = &painted;
        view.list()->viewport()->installEventFilter(&filter);
        view.resize(640, 300);
        view.show();
        waitUntil([&] { return painted >= 0; });
        std::printf("to-dos tab, 5,000 to-dos:      first paint after %.2f ms\n", painted);
        std::vector<double> toggles;
        for (int i = 0; i < 20; ++i) {
            QElapsedTimer toggle;
            toggle.start();
            store.toggleTask(tasks.at(i * 100).id);
            QCoreApplication::processEvents();
            toggles.push_back(toggle.nsecsElapsed() / 1e6);
        }
        std::printf("to-do toggle, 5,000 to-dos:    median %.2f ms (list encoded whole, written off the main thread)\n",
                    median(toggles));
    }
    return 0;
}
