// Figures for the shelf: a drop of many files at once, a drop onto a full shelf, and the Shelf tab
// following a full shelf (its 30 tiles built from nothing, and rebuilt after one more file).
//   drop of 1000 files:  addFiles with 1000 existing paths (one publish, one save)
//   drop onto full:      addFiles with 1 new path onto 30 entries
//   tab, 30 tiles:       the view's build with 30 entries, icons from the desktop workspace: the first
//                        in the process (fonts and caches cold) and a second one
//   tab, one more file:  the view following addFiles of 1 path onto a full shelf
#include "core/NyroStore.h"
#include "NyroTestPlatform.h"
#include "platform/linux/NyroDesktopWorkspace.h"
#include "shelf/NyroShelfView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>

namespace {
QStringList makeFiles(const QTemporaryDir &dir, const QString &prefix, int count)
{
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        QFile file(dir.filePath(prefix + QString::number(i) + QStringLiteral(".txt")));
        file.open(QIODevice::WriteOnly);
        paths << file.fileName();
    }
    return paths;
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
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QStringList many = makeFiles(dir, QStringLiteral("many"), 1000);
    const QStringList extra = makeFiles(dir, QStringLiteral("extra"), 20);

    NyroTestPlatform env;
    NyroPlatform platform = env.platform();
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
    std::printf("tab, 30 tiles, cold: %.2f ms\n", build);
    // Built again, as on every visit of the tab, with fonts and icon caches warm.
    NyroShelfView *again = nullptr;
    const double warm = millisecondsOf([&] {
        again = new NyroShelfView(&store);
        again->resize(640, 280);
        again->show();
        QApplication::processEvents();
    });
    std::printf("tab, 30 tiles, warm: %.2f ms\n", warm);
    delete again;
    double follow = 0;
    for (int i = 10; i < 20; ++i) {
        follow += millisecondsOf([&] {
            store.addFiles({extra.at(i)});
            QApplication::processEvents();
        });
    }
    std::printf("tab, one more file:  %.2f ms\n", follow / 10);
    delete view;
    return 0;
}
