#include "core/NyroStore.h"
#include "NyroTestPlatform.h"
#include "panel/NyroPanel.h"
#include "panel/NyroWindowController.h"
#include "platform/NyroLocalFile.h"
#include "platform/linux/display/NyroQtScreens.h"
#include "platform/linux/system/NyroSystemClock.h"
#include "RecordingWorkspace.h"
#include "shelf/NyroShelfTile.h"
#include "shelf/NyroShelfView.h"
#include "ui/NyroPalette.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QScopeGuard>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Presses at `from`, moves to `to` in steps of 0.15 s (one jump does not start a drag on X11), waits
// there `hold` seconds, then releases.
void dragWithThePointer(QProcess &pointer, QPoint from, QPoint to, double hold)
{
    QStringList script{QStringLiteral("xdotool mousemove %1 %2; sleep 0.2; xdotool mousedown 1").arg(from.x()).arg(from.y())};
    for (int step = 1; step <= 8; ++step) {
        const QPoint at = from + (to - from) * step / 8;
        script << QStringLiteral("sleep 0.15; xdotool mousemove %1 %2").arg(at.x()).arg(at.y());
    }
    script << QStringLiteral("sleep %1; xdotool mouseup 1").arg(hold);
    pointer.start(QStringLiteral("sh"), {"-c", script.join(QStringLiteral("; "))});
}

// A program that takes drops, started at X, Y; answers once it is up.
bool startDropTarget(QProcess &target, QByteArray &output, QPoint at)
{
    target.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    target.start(QStringLiteral(NYRO_TEST_TOOLS_DIR "/nyro_drop_target"),
                 {QString::number(at.x()), QString::number(at.y())});
    if (!target.waitForStarted())
        return false;
    QElapsedTimer waited;
    waited.start();
    while (!(output += target.readAllStandardOutput()).contains("ready") && waited.elapsed() < 5000)
        QTest::qWait(50);
    return output.contains("ready");
}

} // namespace

// A shelf tile dragged out to another program on the X server, the way a user drags a file to a
// file manager: the other program gets the file's URL, copies or links it, and the entry stays.
class TestShelfDrag : public QObject {
    Q_OBJECT
private slots:
    void tileDraggedToAnotherProgram_data();
    void tileDraggedToAnotherProgram();
    void slowDragOutOfTheOpenPanel();
};

// Names that are not UTF-8 leave with their bytes percent-encoded in the URI list.
void TestShelfDrag::tileDraggedToAnotherProgram_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("encoded");
    QTest::newRow("spaces and #") << QByteArray("quarterly report #2.pdf") << QByteArray("quarterly%20report%20%232.pdf");
    QTest::newRow("Latin-1 byte") << QByteArray("caf\xe9.txt") << QByteArray("caf%E9.txt");
    QTest::newRow("lone continuation byte") << QByteArray("a\x80") << QByteArray("a%80");
    QTest::newRow("valid UTF-8 with emoji") << QByteArray("\xf0\x9f\x98\x80.txt") << QByteArray("%F0%9F%98%80.txt");
}

void TestShelfDrag::tileDraggedToAnotherProgram()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, encoded);
    QTemporaryDir dir;
    const QByteArray raw = QFile::encodeName(dir.path()) + '/' + name;
    const QString path = NyroLocalFile::fromBytes(raw);
    const int fd = ::open(raw.constData(), O_CREAT | O_WRONLY, 0644);
    QVERIFY(fd >= 0);
    ::close(fd);
    auto removeRaw = qScopeGuard([&raw] { ::unlink(raw.constData()); }); // QTemporaryDir cannot name every one

    NyroTestPlatform env;
    NyroPlatform platform = env.platform();
    platform.workspace = std::make_shared<RecordingWorkspace>();
    NyroStore store(platform);
    store.addFiles({path});

    NyroShelfView view(&store);
    view.setPalette(NyroPalette::qtPalette(false));
    // Below the lowest frame the panel takes, so no panel of another test covers the way.
    view.setGeometry(40, 520, 640, 280);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    QProcess target;
    QByteArray output;
    QVERIFY(startDropTarget(target, output, QPoint(900, 560)));

    NyroShelfTile *tile = view.tiles().first();
    QProcess pointer;
    dragWithThePointer(pointer, tile->mapToGlobal(tile->rect().center()), QPoint(1000, 635), 0.3);
    QVERIFY(pointer.waitForStarted());

    QTRY_VERIFY_WITH_TIMEOUT((output += target.readAllStandardOutput()).contains("dropped"), 10000);
    pointer.waitForFinished(5000);
    target.kill();
    target.waitForFinished(3000);

    const QString lines = QString::fromUtf8(output);
    const QByteArray uri = "file://" + QUrl::toPercentEncoding(dir.path(), "/") + '/' + encoded;
    QVERIFY2(lines.contains(QStringLiteral("dropped copy ") + QString::fromLatin1(uri) + u'\n'), qPrintable(lines));
    // Never offered as a move: the file stays where the shelf points.
    QVERIFY2(lines.contains(QStringLiteral("offered copy link\n")), qPrintable(lines));
    QCOMPARE(store.files().size(), 1);
    QVERIFY(NyroLocalFile::exists(path));
}

// Regression: the hover check did not count an outgoing drag as holding the panel. A slow drag to a
// window far below collapsed the panel under it, deleting the tile and its drag while the drag ran;
// nothing arrived, and Qt's X11 drag code could crash on the deleted drag.
void TestShelfDrag::slowDragOutOfTheOpenPanel()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("minutes.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    // The whole panel: real clock, screens and pointer, the controller's own hover timer.
    NyroTestPlatform env;
    NyroPlatform platform = env.platform();
    platform.clock = std::make_shared<NyroSystemClock>();
    platform.screens = std::make_shared<NyroQtScreens>();
    platform.workspace = std::make_shared<RecordingWorkspace>();
    NyroStore store(platform);
    store.routineTimer()->stop();
    store.addFiles({path});
    NyroWindowController controller(&store);
    QVERIFY(QTest::qWaitForWindowExposed(controller.panel()));
    QProcess::execute(QStringLiteral("xdotool"), {"mousemove", "756", "200"});
    store.setSelectedTab(NyroTab::shelf);
    controller.setExpanded(true);
    QTRY_VERIFY(!controller.panel()->findChildren<NyroShelfTile *>().isEmpty());
    NyroShelfTile *tile = controller.panel()->findChildren<NyroShelfTile *>().first();
    QTRY_VERIFY(tile->isVisible() && controller.panel()->geometry().height() > 400);

    QProcess target;
    QByteArray output;
    QVERIFY(startDropTarget(target, output, QPoint(1200, 780)));
    QSignalSpy collapses(&store, &NyroStore::expandedChanged);

    // Out of the panel for well over the collapse delay before the release.
    QProcess pointer;
    dragWithThePointer(pointer, tile->mapToGlobal(tile->rect().center()), QPoint(1300, 850), 1.5);
    QVERIFY(pointer.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT((output += target.readAllStandardOutput()).contains("dropped"), 10000);
    QCOMPARE(collapses.count(), 0);
    QVERIFY(store.expanded());
    pointer.waitForFinished(5000);
    target.kill();
    target.waitForFinished(3000);
    QVERIFY2(QString::fromUtf8(output).contains(QStringLiteral("dropped copy ")
                                                + QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded())),
             output.constData());

    // The hold ends with the drag: the panel closes by the ordinary rules.
    QTRY_VERIFY_WITH_TIMEOUT(!store.expanded(), 3000);
    QCOMPARE(store.files().size(), 1);
}

QTEST_MAIN(TestShelfDrag)
#include "tst_shelfdrag.moc"
