#include "CompositorSession.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Where the native panel stands among other layer surfaces and windows on sway: below a top bar's reserved
// zone by default and over it when asked ("Over the top bar"); covered by a full-screen window, and then
// hidden as sway reports that window, while a panel opened on purpose stands above it.
namespace {
constexpr QPoint desktop{1200, 800};
constexpr int centre = 756;

QJsonObject window(NyroOnCompositor &nyro) { return nyro.state()[QStringLiteral("window")].toObject(); }

// The height of the red bar at the top of a picture, at x = 100.
int redRows(const QImage &picture)
{
    int y = 0;
    while (y < picture.height() && picture.pixelColor(100, y) == QColor(Qt::red))
        ++y;
    return y;
}

// A waybar with nothing in it, red, 30 points high, from files the compositor's user can read.
QString waybar(const QTemporaryDir &dir)
{
    QFile config(dir.filePath(QStringLiteral("config")));
    QFile style(dir.filePath(QStringLiteral("style.css")));
    if (!config.open(QIODevice::WriteOnly) || !style.open(QIODevice::WriteOnly))
        return {};
    config.write(R"({"layer": "top", "position": "top", "height": 30, "modules-left": [], "modules-center": [], "modules-right": []})");
    style.write("* { border: none; min-height: 0; }\nwindow#waybar { background: #ff0000; }\n");
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                          | QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
    return QStringLiteral("exec waybar -c %1 -s %2").arg(config.fileName(), style.fileName());
}

const QString swaybar = QStringLiteral("bar {\n position top\n status_command while :; do echo bar; sleep 60; done\n"
                                       " colors {\n  background #ff0000\n  statusline #ffffff\n }\n}");
} // namespace

class TestDesktopLayerPlace : public QObject {
    Q_OBJECT
private slots:
    void belowATopBar_data();
    void belowATopBar();
    void fullScreenWindows();
};

void TestDesktopLayerPlace::belowATopBar_data()
{
    QTest::addColumn<bool>("waybar");
    QTest::newRow("swaybar") << false;
    QTest::newRow("waybar") << true;
}

void TestDesktopLayerPlace::belowATopBar()
{
    QFETCH(bool, waybar);
    QTemporaryDir files;
    if (waybar && QStandardPaths::findExecutable(QStringLiteral("waybar")).isEmpty())
        QFAIL("waybar is not installed (scripts/setup.sh installs it)");
    CompositorSession session{CompositorSession::Sway, waybar ? ::waybar(files) : swaybar};
    QString error;
    QVERIFY2(session.start(&error), qPrintable(error));
    const QString shots = session.screenshots() + QStringLiteral("-layer-%1").arg(waybar ? "waybar" : "swaybar");

    for (const bool over : {false, true}) {
        NyroOnCompositor nyro(session, NyroOnCompositor::Wayland);
        QVERIFY(nyro.writeSettings(over ? R"({"nyro.overTopBar": true})" : "{}"));
        QVERIFY2(nyro.start(&error), qPrintable(error));
        QVERIFY(session.movePointer(desktop));
        QTRY_COMPARE_WITH_TIMEOUT(window(nyro)[QStringLiteral("shown")].toBool(), true, 10000);
        QImage picture;
        const QString shot = shots + (over ? "-over.png" : "-below.png");
        // Until the bar and the panel have both drawn.
        QTRY_VERIFY_WITH_TIMEOUT(session.screenshot(shot) && (picture = QImage(shot), redRows(picture) >= 10), 15000);
        QTest::qWait(500);
        QVERIFY(session.screenshot(shot));
        picture = QImage(shot);
        const int bar = redRows(picture);
        if (over) {
            QVERIFY2(picture.pixelColor(centre, 4) != QColor(Qt::red), "the bar covers the notch");
            continue;
        }
        // Below the bar: the bar's red shows above the notch, the notch just under it.
        QCOMPARE(picture.pixelColor(centre, bar / 2), QColor(Qt::red));
        QVERIFY2(picture.pixelColor(centre, bar + 4) != QColor(Qt::red), "no notch under the bar");
        // And it opens there, at the pointer under the bar.
        QVERIFY(session.movePointer(QPoint(centre, bar + 5), 6));
        QTRY_COMPARE_WITH_TIMEOUT(nyro.presentation(), QStringLiteral("preview"), 10000);
        QTest::qWait(500);
        QVERIFY(session.screenshot(shots + "-below-preview.png"));
        QVERIFY(session.movePointer(desktop, 6));
        QTRY_COMPARE_WITH_TIMEOUT(nyro.presentation(), QStringLiteral("collapsed"), 10000);
    }
}

void TestDesktopLayerPlace::fullScreenWindows()
{
    CompositorSession session{CompositorSession::Sway};
    QString error;
    QVERIFY2(session.start(&error), qPrintable(error));
    NyroOnCompositor nyro(session, NyroOnCompositor::Wayland);
    QVERIFY2(nyro.start(&error), qPrintable(error));
    const QString shots = session.screenshots() + QStringLiteral("-layer-fullscreen");
    QVERIFY(session.movePointer(desktop));
    QTRY_COMPARE_WITH_TIMEOUT(window(nyro)[QStringLiteral("shown")].toBool(), true, 10000);

    // A native Wayland program, full-screen: the notch gives way.
    QProcess video;
    video.setProcessEnvironment(session.waylandClientEnvironment());
    video.start(QStringLiteral(NYRO_TEST_TOOLS_DIR "/nyro_drop_target"), {QStringLiteral("0"), QStringLiteral("0")});
    QVERIFY(video.waitForStarted() && video.waitForReadyRead(15000));
    QCOMPARE(session.swaymsg({QStringLiteral("[app_id=nyro_drop_target] fullscreen enable")}), 0);
    QTRY_COMPARE_WITH_TIMEOUT(window(nyro)[QStringLiteral("shown")].toBool(), false, 10000);
    QTest::qWait(500);
    QVERIFY(session.screenshot(shots + "-collapsed.png"));
    const QImage covered(shots + "-collapsed.png");
    const QColor video_ = covered.pixelColor(100, 500);
    QCOMPARE(covered.pixelColor(centre, 10), video_);
    // Nor does the pointer at the top open it.
    QVERIFY(session.movePointer(QPoint(centre, 5), 6));
    QTest::qWait(1000);
    QCOMPARE(nyro.presentation(), QStringLiteral("collapsed"));

    // Opened on purpose, the panel stands above the full-screen window, and gives way again once closed.
    QVERIFY(session.movePointer(desktop, 6));
    QCOMPARE(nyro.run({}), 0);
    QTRY_COMPARE_WITH_TIMEOUT(nyro.presentation(), QStringLiteral("expanded"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(window(nyro)[QStringLiteral("shown")].toBool(), true, 10000);
    QTest::qWait(800);
    QVERIFY(session.screenshot(shots + "-expanded.png"));
    QVERIFY2(QImage(shots + "-expanded.png").pixelColor(centre, 200) != video_, "the panel is under the full-screen window");
    QVERIFY(session.key(QStringLiteral("Escape")));
    QTRY_COMPARE_WITH_TIMEOUT(nyro.presentation(), QStringLiteral("collapsed"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(window(nyro)[QStringLiteral("shown")].toBool(), false, 10000);

    // Back from full screen, the notch is there again.
    QCOMPARE(session.swaymsg({QStringLiteral("[app_id=nyro_drop_target] fullscreen disable")}), 0);
    QTRY_COMPARE_WITH_TIMEOUT(window(nyro)[QStringLiteral("shown")].toBool(), true, 10000);
    QTest::qWait(500);
    QVERIFY(session.screenshot(shots + "-after.png"));
    QVERIFY2(QImage(shots + "-after.png").pixelColor(centre, 10) != video_, "no notch after full screen");

    // Asked to stay over full-screen windows, the notch does.
    QCOMPARE(session.swaymsg({QStringLiteral("[app_id=nyro_drop_target] fullscreen enable")}), 0);
    NyroOnCompositor over(session, NyroOnCompositor::Wayland);
    QVERIFY(over.writeSettings(R"({"nyro.showOverFullScreen": true})"));
    nyro.run({QStringLiteral("--quit")});
    QVERIFY2(over.start(&error), qPrintable(error));
    QTRY_COMPARE_WITH_TIMEOUT(window(over)[QStringLiteral("shown")].toBool(), true, 10000);
    QTest::qWait(800);
    QVERIFY(session.screenshot(shots + "-over.png"));
    QVERIFY2(QImage(shots + "-over.png").pixelColor(centre, 10) != video_, "the full-screen window covers the notch");
    video.kill();
    video.waitForFinished();
}

QTEST_GUILESS_MAIN(TestDesktopLayerPlace)
#include "tst_desktoplayerplace.moc"
