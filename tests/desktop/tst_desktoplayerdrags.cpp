#include "CompositorSession.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

// Drags between the native Wayland panel (a layer surface on sway and on KWin) and another native Wayland program,
// through the compositor's data device, moved by the seat's pointer slowly as a hand would: a file
// dragged onto the collapsed notch opens the panel and lands on the shelf; a shelf tile dragged out
// arrives in the other program as the file's URI.
namespace {
// Places on a 1512 × 982 screen, as the panel lays them out there.
constexpr QPoint notch{756, 5};
constexpr QPoint shelfDrop{756, 200};
constexpr QPoint firstTile{500, 230};
constexpr QPoint desktop{1100, 800};

QJsonObject presentation(NyroOnCompositor &nyro) { return nyro.state()[QStringLiteral("presentation")].toObject(); }

// Starts a helper as a native Wayland client of the session (sway gives it the whole output, under the
// panel's overlay layer); true once it said "ready".
bool startHelper(CompositorSession &session, QProcess &helper, QByteArray &output, const QString &tool, const QStringList &arguments)
{
    helper.setProcessEnvironment(session.waylandClientEnvironment());
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    helper.start(QStringLiteral(NYRO_TEST_TOOLS_DIR "/") + tool, arguments);
    if (!helper.waitForStarted())
        return false;
    QElapsedTimer waited;
    waited.start();
    while (!(output += helper.readAllStandardOutput()).contains("ready") && waited.elapsed() < 10000)
        QTest::qWait(50);
    return output.contains("ready");
}

// Moves the held pointer along `path`, one point every 0.15 s: one jump does not make a drag.
bool dragAlong(CompositorSession &session, const QList<QPoint> &path)
{
    for (const QPoint &p : path) {
        QTest::qWait(150);
        if (!session.movePointer(p, 3))
            return false;
    }
    return true;
}

QString makeFile(const QTemporaryDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write("figures") > 0 ? path : QString();
}

} // namespace

class TestDesktopLayerDrags : public QObject {
    Q_OBJECT
private slots:
    void fileDraggedOntoTheNotch_data();
    void fileDraggedOntoTheNotch();
    void tileDraggedOutToAnotherProgram_data();
    void tileDraggedOutToAnotherProgram();
};

void TestDesktopLayerDrags::fileDraggedOntoTheNotch_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("fromPreview");
    QTest::addColumn<bool>("dropped");
    QTest::newRow("sway, collapsed, dropped on the shelf") << int(CompositorSession::Sway) << false << true;
    // The pointer has just left the hover-opened preview when the drag starts in the other program.
    QTest::newRow("sway, preview, dropped on the shelf") << int(CompositorSession::Sway) << true << true;
    QTest::newRow("sway, collapsed, taken away again") << int(CompositorSession::Sway) << false << false;
    QTest::newRow("kwin, collapsed, dropped on the shelf") << int(CompositorSession::KWin) << false << true;
    QTest::newRow("kwin, collapsed, taken away again") << int(CompositorSession::KWin) << false << false;
}

void TestDesktopLayerDrags::fileDraggedOntoTheNotch()
{
    QFETCH(int, kind);
    QFETCH(bool, fromPreview);
    QFETCH(bool, dropped);
    CompositorSession session{CompositorSession::Kind(kind)};
    QString error;
    QVERIFY2(session.start(&error), qPrintable(error));
    NyroOnCompositor nyro(session, NyroOnCompositor::Wayland);
    QVERIFY2(nyro.start(&error), qPrintable(error));
    QCOMPARE(nyro.state()[QStringLiteral("window")].toObject()[QStringLiteral("platform")].toString(), QStringLiteral("wayland"));

    QTemporaryDir dir;
    const QString a = makeFile(dir, QStringLiteral("report one.pdf"));
    const QString b = makeFile(dir, QStringLiteral("notes.txt"));
    QVERIFY(!a.isEmpty() && !b.isEmpty());
    QProcess source;
    QByteArray said;
    QVERIFY(startHelper(session, source, said, QStringLiteral("nyro_drag_source"), {"0", "0", a, b}));

    const QPoint pressAt(300, 700);
    if (fromPreview) {
        QVERIFY(session.movePointer(notch, 6));
        QTRY_COMPARE_WITH_TIMEOUT(nyro.presentation(), QStringLiteral("preview"), 10000);
        QVERIFY(session.movePointer(pressAt, 4));
    } else {
        QVERIFY(session.movePointer(pressAt));
        QTest::qWait(200);
    }

    // Pressed in the other program, dragged up to the notch: the panel opens on the shelf at once.
    QVERIFY(session.press());
    QVERIFY(dragAlong(session, {{320, 680}, {400, 500}, {600, 200}, {740, 30}, notch}));
    QTRY_VERIFY_WITH_TIMEOUT(presentation(nyro)[QStringLiteral("isReceivingFiles")].toBool(), 10000);
    QCOMPARE(presentation(nyro)[QStringLiteral("expanded")].toBool(), true);
    QCOMPARE(presentation(nyro)[QStringLiteral("selectedTab")].toString(), QStringLiteral("Shelf"));
    if (kind == CompositorSession::Sway)
        QVERIFY(session.screenshot(session.screenshots() + QStringLiteral("-layer-drag-in.png")));

    if (!dropped) {
        // Taken back out and let go over the other program: nothing lands, and the panel closes.
        QVERIFY(dragAlong(session, {{756, 60}, shelfDrop, {600, 500}, pressAt}));
        QTest::qWait(300);
        QVERIFY(session.release());
        QTRY_VERIFY_WITH_TIMEOUT((said += source.readAllStandardOutput()).contains("dropped none"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(nyro.presentation(), QStringLiteral("collapsed"), 10000);
        QCOMPARE(presentation(nyro)[QStringLiteral("isReceivingFiles")].toBool(), false);
        QCOMPARE(nyro.state()[QStringLiteral("counts")].toObject()[QStringLiteral("files")].toInt(), 0);
        source.waitForFinished(10000);
        return;
    }

    // Dropped inside the open panel: both files are on the shelf, and the other program was told "copy".
    QVERIFY(dragAlong(session, {{756, 60}, shelfDrop}));
    QTest::qWait(300);
    QVERIFY(session.release());
    QTRY_COMPARE_WITH_TIMEOUT(nyro.state()[QStringLiteral("counts")].toObject()[QStringLiteral("files")].toInt(), 2, 10000);
    QCOMPARE(presentation(nyro)[QStringLiteral("isReceivingFiles")].toBool(), false);
    QCOMPARE(presentation(nyro)[QStringLiteral("expanded")].toBool(), true);
    QTRY_VERIFY_WITH_TIMEOUT((said += source.readAllStandardOutput()).contains("dropped copy"), 10000);
    const auto saved = [&] {
        QFile settings(nyro.settingsPath());
        return settings.open(QIODevice::ReadOnly) ? settings.readAll() : QByteArray();
    };
    QTRY_VERIFY_WITH_TIMEOUT(saved().contains("report one.pdf") && saved().contains("notes.txt"), 10000);
    // After the drag the pointer is the panel's again: leaving closes it as after any hover.
    QVERIFY(session.movePointer(pressAt, 6));
    QTRY_COMPARE_WITH_TIMEOUT(nyro.presentation(), QStringLiteral("collapsed"), 10000);
    source.waitForFinished(10000);
}

void TestDesktopLayerDrags::tileDraggedOutToAnotherProgram_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("sway") << int(CompositorSession::Sway);
    QTest::newRow("kwin") << int(CompositorSession::KWin);
}

void TestDesktopLayerDrags::tileDraggedOutToAnotherProgram()
{
    QFETCH(int, kind);
    CompositorSession session{CompositorSession::Kind(kind)};
    QString error;
    QVERIFY2(session.start(&error), qPrintable(error));
    NyroOnCompositor nyro(session, NyroOnCompositor::Wayland);
    QVERIFY2(nyro.start(&error), qPrintable(error));

    QTemporaryDir dir;
    const QString file = makeFile(dir, QStringLiteral("quarterly report #2.pdf"));
    QVERIFY(!file.isEmpty());
    QProcess target;
    QByteArray said;
    QVERIFY(startHelper(session, target, said, QStringLiteral("nyro_drop_target"), {"0", "0"}));

    // The shelf open with the file, as "Open With" leaves it; the pointer comes in over it.
    QVERIFY(session.movePointer(desktop));
    QCOMPARE(nyro.run({QStringLiteral("--shelf"), file}), 0);
    QTRY_COMPARE_WITH_TIMEOUT(nyro.presentation(), QStringLiteral("expanded"), 10000);
    QVERIFY(session.movePointer(firstTile, 6));
    QTest::qWait(500);
    if (kind == CompositorSession::Sway)
        QVERIFY(session.screenshot(session.screenshots() + QStringLiteral("-layer-shelf.png")));

    // Pressed on the tile and dragged slowly down onto the other program, far from the panel.
    QVERIFY(session.press());
    QVERIFY(dragAlong(session, {firstTile + QPoint(8, 8), firstTile + QPoint(30, 60), {900, 500}, {1000, 700}, desktop}));
    if (kind == CompositorSession::Sway)
        QVERIFY(session.screenshot(session.screenshots() + QStringLiteral("-layer-drag-out.png")));
    QTest::qWait(300);
    QVERIFY(session.release());

    QTRY_VERIFY_WITH_TIMEOUT((said += target.readAllStandardOutput()).contains("dropped"), 10000);
    const QString lines = QString::fromUtf8(said);
    const QString uri = QString::fromLatin1(QUrl::fromLocalFile(file).toEncoded());
    QVERIFY2(lines.contains(QStringLiteral("dropped copy ") + uri + u'\n'), qPrintable(lines));
    // Never offered as a move: the file stays where the shelf points (Wayland knows no link).
    QVERIFY2(lines.contains(QStringLiteral("offered copy\n")), qPrintable(lines));
    // The entry stays, and the panel, left behind, closes.
    QCOMPARE(nyro.state()[QStringLiteral("counts")].toObject()[QStringLiteral("files")].toInt(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(nyro.presentation(), QStringLiteral("collapsed"), 10000);
    target.kill();
    target.waitForFinished();
}

QTEST_GUILESS_MAIN(TestDesktopLayerDrags)
#include "tst_desktoplayerdrags.moc"
