// Figures for the clipboard history with images.
//   16 MB PNG capture:   another program (xclip) copies a PNG of almost 16 MB; from the tick to the
//                        item in the list: wall time, the longest the main thread was kept from its
//                        events meanwhile, and the resident memory it added (item bytes beside it)
//   tab, 30 images:      from building the Clipboard tab to its list's first paint, 30 image items; then
//                        the same view built and drawn into a window already on screen, as a tab switch
//   filter keystroke:    one key typed into the filter, 30 items (texts up to the 19,999-character
//                        limit), repaint included; median and worst of 100
#include "BenchWaits.h"
#include "ProcessMaps.h"
#include "clipboard/NyroClipboardView.h"
#include "core/NyroStore.h"
#include "NyroTestPlatform.h"
#include "platform/linux/x11/NyroQtPasteboard.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

QByteArray png(QSize size, bool noise, quint32 seed)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(QColor::fromHsv(int(seed * 37 % 360), 120, 200));
    QRandomGenerator random(seed);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            if (noise || (x / 40 + y / 40) % 7 == 0)
                line[x] = random.generate();
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}


struct FirstPaint : QObject {
    QElapsedTimer *clock = nullptr;
    double at = -1;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && at < 0)
            at = clock->nsecsElapsed() / 1e6;
        return false;
    }
};

void benchCapture()
{
    if (QGuiApplication::platformName() != u"xcb") {
        std::printf("16 MB PNG capture:             no X server, skipped\n");
        return;
    }
    NyroTestPlatform env;
    NyroPlatform platform = env.platform();
    auto pasteboard = std::make_shared<NyroQtPasteboard>();
    platform.pasteboard = pasteboard;
    NyroStore store(platform);
    store.routineTimer()->stop();
    store.setClipboardEnabled(true);

    const QByteArray bytes = png(QSize(1995, 1995), true, 1);
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/nyro-bench-XXXXXX.png"));
    file.open();
    file.write(bytes);
    file.close();
    const qint64 seen = pasteboard->changeCount();
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {"-selection", "clipboard", "-t", "image/png", "-i", file.fileName()});
    expectReached(xclip.waitForFinished(30000), "xclip taking the copy");
    expectReached(QTest::qWaitFor([&] { return pasteboard->changeCount() > seen; }, 30000), "the copy being seen");
    QTest::qWait(200);

    const qint64 before = residentKiB();
    LoopWatch watch;
    QTest::qWait(20);
    watch.worst = 0;
    QElapsedTimer wall;
    wall.start();
    store.tick();
    expectReached(QTest::qWaitFor([&] { return !store.isReadingClipboard(); }, 30000), "the image arriving");
    const double took = wall.nsecsElapsed() / 1e6;
    QTest::qWait(5);
    const double stall = watch.worst;
    const qint64 after = residentKiB();
    const qsizetype cost = store.clipboardMemoryUse();
    std::printf("16 MB PNG capture:             %.0f ms to the list, longest main-thread stall %.2f ms, "
                "+%.1f MB resident (item %.1f MB, %s)\n",
                took, stall, (after - before) / 1024.0, cost / 1048576.0,
                store.clipboardItems().isEmpty() ? "NOT captured" : "captured");
    // Give the selection back so xclip ends.
    pasteboard->setText(QStringLiteral("done"));
    QTest::qWait(100);
}

void benchTab()
{
    NyroTestPlatform env;
    NyroStore store(env.platform());
    store.routineTimer()->stop();
    store.setClipboardEnabled(true);
    // Screenshots of a window, about 1280 × 800 each.
    QList<NyroClipboardItem> items;
    for (quint32 i = 0; i < 30; ++i) {
        NyroClipboardContent content =
            NyroPasteboard::imageContent(png(QSize(1280, 800), false, i + 10), QStringLiteral("image/png"),
                                         NyroStore::clipboardThumbnailPoints * 2, 2.0);
        NyroClipboardItem item;
        item.image = content.image;
        item.imageType = content.imageType;
        item.imageSize = content.imageSize;
        item.thumbnail = content.thumbnail;
        item.digest = content.digest;
        items.append(item);
    }
    store.setClipboardItems(items);
    QElapsedTimer t;
    t.start();
    FirstPaint paint;
    paint.clock = &t;
    NyroClipboardView view(&store);
    view.findChild<QScrollArea *>()->viewport()->installEventFilter(&paint);
    view.resize(640, 300);
    view.show();
    expectReached(QTest::qWaitFor([&] { return paint.at >= 0; }, 30000), "the list painting");
    std::printf("tab, 30 image items:           first paint after %.2f ms (%.1f MB held)\n", paint.at,
                store.clipboardMemoryUse() / 1048576.0);

    // As a tab switch in the panel: into a window already on screen, built, laid out and drawn.
    QWidget host;
    host.resize(640, 300);
    host.show();
    expectReached(QTest::qWaitForWindowExposed(&host), "the window showing");
    QList<double> switches;
    for (int i = 0; i < 7; ++i) {
        QElapsedTimer once;
        once.start();
        auto *shown = new NyroClipboardView(&store, &host);
        shown->resize(host.size());
        shown->show();
        QCoreApplication::processEvents();
        host.repaint(); // the paint is still pending after one pass of events
        switches << once.nsecsElapsed() / 1e6;
        delete shown;
        QCoreApplication::processEvents();
    }
    std::sort(switches.begin(), switches.end());
    std::printf("tab switch to 30 image items, in a shown window: median %.2f ms, worst %.2f ms\n", switches.at(3),
                switches.last());
}

void benchFilter()
{
    NyroTestPlatform env;
    NyroStore store(env.platform());
    store.routineTimer()->stop();
    store.setClipboardEnabled(true);
    QStringList texts;
    for (int i = 0; i < 30; ++i) {
        const QString line = QStringLiteral("Ligne %1 : crème brûlée, façade, naïve — ").arg(i);
        texts.append(line.repeated(i % 3 == 0 ? 19999 / line.size() : 3));
    }
    store.setClipboardItems(clipboardTextItems(texts));
    NyroClipboardView view(&store);
    view.resize(640, 300);
    view.show();
    expectReached(QTest::qWaitForWindowExposed(&view), "the tab showing");
    QLineEdit *field = view.filterField();
    std::vector<double> keys;
    const char typed[] = "ligne 1 creme";
    for (int i = 0; i < 100; ++i) {
        if (i % int(sizeof typed - 1) == 0) {
            field->clear();
            QCoreApplication::processEvents();
        }
        QElapsedTimer t;
        t.start();
        QTest::keyClick(field, typed[i % int(sizeof typed - 1)]);
        QCoreApplication::processEvents();
        keys.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("filter keystroke, 30 items:    median %.2f ms, worst %.2f ms\n", median(keys),
                *std::max_element(keys.begin(), keys.end()));
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchCapture();
    benchTab();
    benchFilter();
    return 0;
}
