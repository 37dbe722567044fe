// Figures for the shelf: a drop of many files at once, a drop onto a full shelf, and the Shelf tab
// following a full shelf (its 30 tiles built from nothing, and rebuilt after one more file).
//   drop of 1000 files:  addFiles with 1000 existing paths (one publish, one save)
//   drop onto full:      addFiles with 1 new path onto 30 entries
//   tab, 30 tiles:       the view's build with 30 entries, icons from the desktop workspace: the first
//                        in the process (fonts and caches cold) and a second one; then the time until
//                        every tile has its icon, which is looked up off the main thread
//   tab switch:          the same view built, laid out and drawn into a window already on screen, as
//                        a switch of tabs in the panel does (median and worst of 7)
//   tab, one more file:  the view following addFiles of 1 path onto a full shelf
// The same figures follow from a second process that looks icons up on the main thread, as the tab did
// before, for comparison in the same run.
#include "core/NyroStore.h"
#include "NyroTestPlatform.h"
#include "platform/linux/desktop/NyroDesktopWorkspace.h"
#include "shelf/NyroShelfView.h"

#include "shelf/NyroShelfTile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <cstdio>
#include <ctime>

namespace {
// Icons as the tab looked them up before: on the main thread, through QIcon's theme lookup.
class MainThreadIcons : public NyroDesktopWorkspace {
public:
    void requestIcon(const QString &, int, QObject *, std::function<void(const QImage &)> done) override
    {
        done(QImage());
    }
};

QStringList makeFiles(const QTemporaryDir &dir, const QString &prefix, int count)
{
    // Several types, as on a real shelf: each has an icon of its own to look up.
    static const char *const suffixes[] = {".txt", ".pdf", ".png", ".zip", ".mp3", ".html"};
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        QFile file(dir.filePath(prefix + QString::number(i) + QLatin1String(suffixes[i % 6])));
        file.open(QIODevice::WriteOnly);
        paths << file.fileName();
    }
    return paths;
}

double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The main thread's own CPU time as well as the wall time: on a shared, busy machine the wall time
// counts whatever else ran meanwhile.
double mainCpuMs = 0;

double millisecondsOf(const std::function<void()> &work)
{
    QElapsedTimer timer;
    const double cpu = threadCpuMs();
    timer.start();
    work();
    mainCpuMs = threadCpuMs() - cpu;
    return double(timer.nsecsElapsed()) / 1e6;
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool iconsOnMain = app.arguments().contains(QStringLiteral("--icons-on-main"));
    QTemporaryDir dir;
    const QStringList many = makeFiles(dir, QStringLiteral("many"), 1000);
    const QStringList extra = makeFiles(dir, QStringLiteral("extra"), 20);

    NyroTestPlatform env;
    NyroPlatform platform = env.platform();
    if (iconsOnMain)
        platform.workspace = std::make_shared<MainThreadIcons>();
    else
        platform.workspace = std::make_shared<NyroDesktopWorkspace>();
    NyroStore store(platform);

    std::printf("drop of 1000 files:  %.2f ms\n", millisecondsOf([&] { store.addFiles(many); }));
    double onto = 0;
    for (int i = 0; i < 10; ++i)
        onto += millisecondsOf([&] { store.addFiles({extra.at(i)}); });
    std::printf("drop onto full:      %.3f ms\n", onto / 10);

    NyroShelfView *view = nullptr;
    const double build = millisecondsOf([&] {
        view = new NyroShelfView(&store);
        view->resize(640, 280);
        view->show();
        QApplication::processEvents();
    });
    std::printf("tab, 30 tiles, cold: %.2f ms (%.2f ms main-thread CPU)\n", build, mainCpuMs);
    const auto tiles = view->findChildren<NyroShelfTile *>();
    const double icons = millisecondsOf([&] {
        (void)QTest::qWaitFor([&] { return std::all_of(tiles.begin(), tiles.end(), [](auto *t) { return t->hasIcon(); }); });
    });
    std::printf("tab, 30 tiles, every icon there %.2f ms later\n", icons);
    // Built again, as on every visit of the tab, with fonts and icon caches warm.
    NyroShelfView *again = nullptr;
    const double warm = millisecondsOf([&] {
        again = new NyroShelfView(&store);
        again->resize(640, 280);
        again->show();
        QApplication::processEvents();
    });
    std::printf("tab, 30 tiles, warm: %.2f ms (%.2f ms main-thread CPU)\n", warm, mainCpuMs);
    delete again;
    // As a tab switch in the panel: into a window already on screen, built, laid out and drawn.
    {
        QWidget host;
        host.resize(640, 280);
        host.show();
        (void)QTest::qWaitForWindowExposed(&host);
        QApplication::processEvents();
        QList<double> walls, cpus;
        for (int i = 0; i < 7; ++i) {
            NyroShelfView *shown = nullptr;
            walls << millisecondsOf([&] {
                shown = new NyroShelfView(&store, &host);
                shown->resize(host.size());
                shown->show();
                QApplication::processEvents();
                host.repaint(); // the paint is still pending after one pass of events
            });
            cpus << mainCpuMs;
            delete shown;
            QApplication::processEvents();
        }
        std::sort(walls.begin(), walls.end());
        std::sort(cpus.begin(), cpus.end());
        std::printf("tab switch to 30 tiles, in a shown window: median %.2f ms, worst %.2f ms "
                    "(%.2f ms main-thread CPU)\n",
                    walls.at(3), walls.last(), cpus.at(3));
    }
    double follow = 0;
    for (int i = 10; i < 20; ++i) {
        follow += millisecondsOf([&] {
            store.addFiles({extra.at(i)});
            QApplication::processEvents();
        });
    }
    std::printf("tab, one more file:  %.2f ms\n", follow / 10);
    delete view;
    if (!iconsOnMain) {
        QProcess before;
        before.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        before.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--icons-on-main")});
        before.waitForFinished(120000);
        for (const QByteArray &line : before.readAllStandardOutput().split('\n')) {
            if (line.startsWith("tab"))
                std::printf("icons on the main thread, %s\n", line.constData());
        }
    }
    return 0;
}
