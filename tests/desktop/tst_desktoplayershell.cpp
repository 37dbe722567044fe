#include "CompositorSession.h"
#include "core/NyroStore.h"
#include "platform/linux/config/NyroJsonDefaults.h"

#include <QImage>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

// The real program as a native Wayland client of sway, where the panel is a layer surface: the pointer
// coming to the notch and leaving opens and closes it with no X11 in between, a click into the note gives
// it the keyboard and closing gives it back to the program that had it, and it stands over a bar at the top
// when asked to ("Over the top bar"; below it by default, see tst_desktoplayerplace);
// much the same on KWin. Asked to (option, environment or setting), Nyro stays on XWayland.
namespace {
// Places on a 1512 × 982 screen, as the panel lays them out there.
constexpr QPoint notch{756, 5};
constexpr QPoint previewNotesLink{598, 128};
constexpr QPoint noteEditor{756, 286};
constexpr QPoint desktop{1200, 800};
// A bar at the top of the output, red so that the picture tells it from the panel.
const QString redTopBar = QStringLiteral("bar {\n position top\n status_command while :; do echo bar; sleep 60; done\n"
                                         " colors {\n  background #ff0000\n  statusline #ffffff\n }\n}");

QJsonObject window(NyroOnCompositor &nyro) { return nyro.state()[QStringLiteral("window")].toObject(); }

} // namespace

class TestDesktopLayerShell : public QObject {
    Q_OBJECT
private slots:
    void panelIsALayerSurfaceOverTheBar();
    void xwaylandWhenAskedFor_data();
    void xwaylandWhenAskedFor();
    void layerSurfaceOnKWin();
};

void TestDesktopLayerShell::panelIsALayerSurfaceOverTheBar()
{
    CompositorSession session{CompositorSession::Sway, redTopBar};
    QString error;
    QVERIFY2(session.start(&error), qPrintable(error));
    NyroOnCompositor nyro(session, NyroOnCompositor::Wayland);
    QVERIFY(nyro.writeSettings(R"({"nyro.overTopBar": true})"));
    QVERIFY2(nyro.start(&error), qPrintable(error));
    const QString shots = session.screenshots() + QStringLiteral("-layer");
    // The default where the compositor offers layer surfaces.
    QCOMPARE(window(nyro)[QStringLiteral("platform")].toString(), QStringLiteral("wayland"));
    QCOMPARE(window(nyro)[QStringLiteral("path")].toString(), QStringLiteral("native Wayland"));

    // Collapsed at the very top, over the bar: the notch hides the bar's red where it stands.
    QVERIFY(session.movePointer(desktop));
    QTRY_COMPARE_WITH_TIMEOUT(window(nyro)[QStringLiteral("shown")].toBool(), true, 10000);
    QTest::qWait(600); // the bar's and the panel's first frames
    QVERIFY(session.screenshot(shots + "-collapsed.png"));
    const QImage collapsed(shots + "-collapsed.png");
    QCOMPARE(collapsed.pixelColor(100, 5), QColor(Qt::red));
    QVERIFY2(collapsed.pixelColor(notch) != QColor(Qt::red), "the bar covers the notch");

    // Another program has the keyboard.
    QProcess other;
    QVERIFY(session.focusOtherProgram(other));

    // Collapsed, the surface is the notch zone, wider and deeper than the notch: the pointer just beside it
    // leaves the panel be, in the zone's corner it opens the preview; away over the desktop, it closes.
    const QJsonObject zone = window(nyro);
    QCOMPARE(zone[QStringLiteral("y")].toInt(), 0);
    const int zoneRight = zone[QStringLiteral("x")].toInt() + zone[QStringLiteral("width")].toInt();
    QVERIFY(session.movePointer(QPoint(zoneRight + 3, 5), 6));
    QTest::qWait(500);
    QCOMPARE(nyro.presentation(), QStringLiteral("collapsed"));
    QVERIFY(session.movePointer(QPoint(zoneRight - 2, zone[QStringLiteral("height")].toInt() - 2), 2));
    QTRY_COMPARE_WITH_TIMEOUT(nyro.presentation(), QStringLiteral("preview"), 10000);
    QCOMPARE(window(nyro)[QStringLiteral("keyboard")].toBool(), false);
    QVERIFY(session.movePointer(desktop, 6));
    QTRY_COMPARE_WITH_TIMEOUT(nyro.presentation(), QStringLiteral("collapsed"), 10000);

    // Into the note through the preview: the click into the editor gives the panel the keys typed next.
    QVERIFY(nyro.clickIntoNote(notch, previewNotesLink, noteEditor));
    QTRY_COMPARE_WITH_TIMEOUT(window(nyro)[QStringLiteral("keyboard")].toBool(), true, 10000);
    const QString typed = QStringLiteral("typed on a layer surface");
    QVERIFY(session.type(typed));
    QTRY_COMPARE_WITH_TIMEOUT(NyroJsonDefaults(nyro.settingsPath()).string(NyroStore::noteKey), typed, 10000);
    QVERIFY(session.screenshot(shots + "-typed-note.png"));

    // Leaving closes it and gives the keyboard back.
    QVERIFY(session.movePointer(desktop, 6));
    QTRY_COMPARE_WITH_TIMEOUT(nyro.presentation(), QStringLiteral("collapsed"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(window(nyro)[QStringLiteral("keyboard")].toBool(), false, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(session.focusedX11WindowName(), QStringLiteral("other program"), 10000);

    // Opened on purpose, it has the keyboard at once: Escape, which only the panel holding it sees, closes it.
    QCOMPARE(nyro.run({}), 0);
    QTRY_COMPARE_WITH_TIMEOUT(nyro.presentation(), QStringLiteral("expanded"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(window(nyro)[QStringLiteral("keyboard")].toBool(), true, 10000);
    QVERIFY(session.key("Escape"));
    QTRY_COMPARE_WITH_TIMEOUT(nyro.presentation(), QStringLiteral("collapsed"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(window(nyro)[QStringLiteral("keyboard")].toBool(), false, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(session.focusedX11WindowName(), QStringLiteral("other program"), 10000);
    other.kill();
    other.waitForFinished();
}

void TestDesktopLayerShell::xwaylandWhenAskedFor_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("xwayland");
    QTest::addColumn<QByteArray>("settings");
    QTest::newRow("option") << QStringList{QStringLiteral("--xwayland")} << QString() << QByteArray();
    QTest::newRow("environment") << QStringList() << QStringLiteral("1") << QByteArray();
    QTest::newRow("setting") << QStringList() << QString() << QByteArray(R"({"nyro.useXWayland": true})");
}

void TestDesktopLayerShell::xwaylandWhenAskedFor()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, xwayland);
    QFETCH(QByteArray, settings);
    CompositorSession session{CompositorSession::Sway};
    QString error;
    QVERIFY2(session.start(&error), qPrintable(error));
    NyroOnCompositor nyro(session, NyroOnCompositor::Wayland);
    nyro.setVariable(QStringLiteral("NYRO_XWAYLAND"), xwayland);
    if (!settings.isEmpty())
        QVERIFY(nyro.writeSettings(settings));
    QVERIFY2(nyro.start(&error, arguments), qPrintable(error));
    QCOMPARE(window(nyro)[QStringLiteral("platform")].toString(), QStringLiteral("xcb"));
    QCOMPARE(window(nyro)[QStringLiteral("path")].toString(), QStringLiteral("XWayland"));
    QByteArray info;
    QTRY_VERIFY_WITH_TIMEOUT(session.runX11("xwininfo", {"-name", "Dalmerot Nyro"}, &info) == 0, 10000);
}

// KWin offers layer surfaces at version 3, before keyboard on demand: the panel maps at the top centre,
// opens on hover and closes on leaving, takes the keys after a click into the note, and opens its menu.
void TestDesktopLayerShell::layerSurfaceOnKWin()
{
    CompositorSession session{CompositorSession::KWin};
    QString error;
    QVERIFY2(session.start(&error), qPrintable(error));
    NyroOnCompositor nyro(session, NyroOnCompositor::Wayland);
    QVERIFY2(nyro.start(&error), qPrintable(error));
    QCOMPARE(window(nyro)[QStringLiteral("platform")].toString(), QStringLiteral("wayland"));

    QVERIFY(session.movePointer(desktop));
    QTRY_COMPARE_WITH_TIMEOUT(window(nyro)[QStringLiteral("shown")].toBool(), true, 10000);
    const QJsonObject zone = window(nyro);
    QCOMPARE(zone[QStringLiteral("y")].toInt(), 0);
    QCOMPARE(zone[QStringLiteral("x")].toInt() * 2 + zone[QStringLiteral("width")].toInt(), CompositorSession::swayOutput.width());

    // Another program has the keyboard.
    QProcess other;
    QVERIFY(session.focusOtherProgram(other));

    // Hover opens it without taking the keyboard; leaving closes it.
    QVERIFY(session.movePointer(notch, 6));
    QTRY_COMPARE_WITH_TIMEOUT(nyro.presentation(), QStringLiteral("preview"), 10000);
    QCOMPARE(window(nyro)[QStringLiteral("keyboard")].toBool(), false);
    // Where KWin offers its blur (org_kde_kwin_blur, with OpenGL compositing) the glass asks for it and may
    // stay thin; where it does not (a software-drawn headless KWin), the glass knows and stays dense.
    QProcess info;
    info.setProcessEnvironment(session.waylandClientEnvironment());
    info.start(QStringLiteral("wayland-info"), {});
    QVERIFY(info.waitForFinished(10000));
    const bool offered = info.readAllStandardOutput().contains("org_kde_kwin_blur_manager");
    qInfo("KWin offers its blur here: %s", offered ? "yes" : "no");
    QTest::qWait(500);
    QCOMPARE(window(nyro)[QStringLiteral("blurBehind")].toBool(), offered);
    QVERIFY(session.movePointer(desktop, 6));
    QTRY_COMPARE_WITH_TIMEOUT(nyro.presentation(), QStringLiteral("collapsed"), 10000);
    QCOMPARE(session.focusedX11WindowName(), QStringLiteral("other program"));

    // A click into the note gives it the keys typed next; leaving gives them back.
    QVERIFY(nyro.clickIntoNote(notch, previewNotesLink, noteEditor));
    QTRY_COMPARE_WITH_TIMEOUT(window(nyro)[QStringLiteral("keyboard")].toBool(), true, 10000);
    const QString typed = QStringLiteral("typed on kwin");
    QVERIFY(session.type(typed));
    QTRY_COMPARE_WITH_TIMEOUT(NyroJsonDefaults(nyro.settingsPath()).string(NyroStore::noteKey), typed, 10000);

    // The application's menu at a right click, as a popup of the layer surface.
    QVERIFY(session.click(noteEditor + QPoint(0, -150), Qt::RightButton));
    QTRY_COMPARE_WITH_TIMEOUT(window(nyro)[QStringLiteral("popup")].toString(), QStringLiteral("QMenu"), 10000);
    QVERIFY(session.key("Escape"));
    QTRY_COMPARE_WITH_TIMEOUT(window(nyro)[QStringLiteral("popup")].toString(), QString(), 10000);

    QVERIFY(session.movePointer(desktop, 6));
    QTRY_COMPARE_WITH_TIMEOUT(nyro.presentation(), QStringLiteral("collapsed"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(window(nyro)[QStringLiteral("keyboard")].toBool(), false, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(session.focusedX11WindowName(), QStringLiteral("other program"), 10000);
    other.kill();
    other.waitForFinished();
}

QTEST_GUILESS_MAIN(TestDesktopLayerShell)
#include "tst_desktoplayershell.moc"
