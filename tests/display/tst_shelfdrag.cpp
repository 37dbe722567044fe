#include "core/NyroStore.h"
#include "NyroTestPlatform.h"
#include "RecordingWorkspace.h"
#include "shelf/NyroShelfTile.h"
#include "shelf/NyroShelfView.h"
#include "ui/NyroPalette.h"

#include <QFile>
#include <QProcess>
#include <QTest>

// A shelf tile dragged out to another program on the X server, the way a user drags a file to a
// file manager: the other program gets the file's URL, copies or links it, and the entry stays.
class TestShelfDrag : public QObject {
    Q_OBJECT
private slots:
    void tileDraggedToAnotherProgram();
};

void TestShelfDrag::tileDraggedToAnotherProgram()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("quarterly report #2.pdf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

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
    target.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    target.start(QStringLiteral(NYRO_TEST_TOOLS_DIR "/nyro_drop_target"), {"900", "560"});
    QVERIFY(target.waitForStarted());
    QByteArray output;
    QTRY_VERIFY((output += target.readAllStandardOutput()).contains("ready"));

    // Press on the tile, then move in steps: one jump does not start a drag on X11.
    NyroShelfTile *tile = view.tiles().first();
    const QPoint from = tile->mapToGlobal(tile->rect().center());
    const QPoint to(1000, 635);
    QStringList script{QStringLiteral("xdotool mousemove %1 %2; sleep 0.2; xdotool mousedown 1").arg(from.x()).arg(from.y())};
    for (int step = 1; step <= 8; ++step) {
        const QPoint at = from + (to - from) * step / 8;
        script << QStringLiteral("sleep 0.15; xdotool mousemove %1 %2").arg(at.x()).arg(at.y());
    }
    script << QStringLiteral("sleep 0.3; xdotool mouseup 1");
    QProcess pointer;
    pointer.start(QStringLiteral("sh"), {"-c", script.join(QStringLiteral("; "))});
    QVERIFY(pointer.waitForStarted());

    QTRY_VERIFY_WITH_TIMEOUT((output += target.readAllStandardOutput()).contains("dropped"), 10000);
    pointer.waitForFinished(5000);
    target.kill();
    target.waitForFinished(3000);

    const QString lines = QString::fromUtf8(output);
    QVERIFY2(lines.contains(QStringLiteral("dropped copy ") + QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded())),
             qPrintable(lines));
    // Never offered as a move: the file stays where the shelf points.
    QVERIFY2(lines.contains(QStringLiteral("offered copy link\n")), qPrintable(lines));
    QCOMPARE(store.files().size(), 1);
    QVERIFY(QFile::exists(path));
}

QTEST_MAIN(TestShelfDrag)
#include "tst_shelfdrag.moc"
