#include "CompositorSession.h"

#include <QColor>
#include <QImage>
#include <QJsonObject>
#include <QTest>

// The native panel with monitors coming and going. A layer surface stays on the output it was made for,
// so the panel is made anew on the monitor Nyro chooses: a chosen monitor plugged in while Nyro runs gets
// the panel, and when it is unplugged the panel comes back on the one left, where hover still opens it.
// With "Show on: the monitor with the pointer" the notch follows the pointer resting at the top centre of
// another monitor, though a Wayland program sees the pointer only over its own windows.
namespace {
constexpr int width = CompositorSession::swayOutput.width();

QJsonObject window(NyroOnCompositor &nyro) { return nyro.state()[QStringLiteral("window")].toObject(); }

// The centre of the panel's window as Nyro reports it, or -1 while it is not shown.
int shownCentre(NyroOnCompositor &nyro)
{
    const QJsonObject w = window(nyro);
    if (!w[QStringLiteral("shown")].toBool())
        return -1;
    return w[QStringLiteral("x")].toInt() + w[QStringLiteral("width")].toInt() / 2;
}

bool near(int a, int b) { return qAbs(a - b) <= 1; }

// Whether the picture shows the notch at the top centre of the monitor whose left edge is at `left`: its
// dark differs from the desktop's colour beside it.
bool notchShownAt(CompositorSession &session, const QString &path, int left)
{
    if (!session.screenshot(path))
        return false;
    const QImage picture(path);
    return picture.pixelColor(left + width / 2, 10) != picture.pixelColor(left + 40, 10);
}

void hoverOpensAndCloses(CompositorSession &session, NyroOnCompositor &nyro, int left)
{
    QVERIFY(session.movePointer(QPoint(left + width / 2, 5), 6));
    QTRY_COMPARE_WITH_TIMEOUT(nyro.presentation(), QStringLiteral("preview"), 10000);
    QVERIFY(session.movePointer(QPoint(left + width / 2, 800), 6));
    QTRY_COMPARE_WITH_TIMEOUT(nyro.presentation(), QStringLiteral("collapsed"), 10000);
}
// Shrunk back to the notch, the panel leaves nothing of its open frames drawn on the monitor at `left`:
// beside the collapsed window, the top of the monitor is the desktop's colour.
void noStaleStrips(CompositorSession &session, NyroOnCompositor &nyro, const QString &path, int left)
{
    QTest::qWait(800);
    QVERIFY(session.screenshot(path));
    const QImage closed(path);
    const QJsonObject w = window(nyro);
    const QRect panel(w[QStringLiteral("x")].toInt(), 0, w[QStringLiteral("width")].toInt(), w[QStringLiteral("height")].toInt());
    const QColor desk = closed.pixelColor(left + 20, 600);
    int stale = 0;
    for (int y = 0; y < 500; y += 2) {
        for (int x = left + 20; x < left + width - 20; x += 2)
            stale += !panel.contains(x, y) && closed.pixelColor(x, y) != desk;
    }
    QVERIFY2(stale == 0, qPrintable(QStringLiteral("%1 stale pixels beside the notch").arg(stale)));
}
} // namespace

class TestDesktopLayerOutputs : public QObject {
    Q_OBJECT
private slots:
    void followsTheChosenMonitor();
    void followsThePointersMonitor();
    void opensAndClosesOnASecondMonitor();
};

void TestDesktopLayerOutputs::followsTheChosenMonitor()
{
    CompositorSession session{CompositorSession::Sway};
    session.setUnpluggableOutputs(true);
    QString error;
    QVERIFY2(session.start(&error), qPrintable(error));
    const QString shots = session.screenshots() + QStringLiteral("-layer-outputs");
    QCOMPARE(session.outputNames(), QStringList{QStringLiteral("WL-1")});
    QVERIFY(session.movePointer(QPoint(width / 2, 800)));

    // The monitor chosen in Settings is not there yet: the panel waits on the one that is.
    NyroOnCompositor nyro(session, NyroOnCompositor::Wayland);
    QVERIFY(nyro.writeSettings(R"({"nyro.showOn": "monitor:WL-2"})"));
    QVERIFY2(nyro.start(&error), qPrintable(error));
    QCOMPARE(window(nyro)[QStringLiteral("platform")].toString(), QStringLiteral("wayland"));
    QTRY_VERIFY_WITH_TIMEOUT(near(shownCentre(nyro), width / 2), 10000);
    QTest::qWait(600); // the first frames
    QVERIFY(notchShownAt(session, shots + "-one.png", 0));

    // Plugged in, the chosen monitor gets it, where the compositor shows it too.
    QCOMPARE(session.addOutput(), QStringLiteral("WL-2"));
    QTRY_VERIFY_WITH_TIMEOUT(near(shownCentre(nyro), width + width / 2), 10000);
    QTest::qWait(600);
    QVERIFY(notchShownAt(session, shots + "-chosen.png", width));
    QVERIFY2(!notchShownAt(session, shots + "-chosen.png", 0), "the notch stayed on the first monitor");
    hoverOpensAndCloses(session, nyro, width);
    noStaleStrips(session, nyro, shots + "-closed.png", width);

    // Unplugged, Nyro runs on and the panel is back on the monitor left, hover and all.
    QVERIFY(session.unplugOutput(QStringLiteral("WL-2")));
    QTRY_VERIFY_WITH_TIMEOUT(near(shownCentre(nyro), width / 2), 10000);
    QTest::qWait(600);
    QVERIFY(notchShownAt(session, shots + "-unplugged.png", 0));
    hoverOpensAndCloses(session, nyro, 0);
}

void TestDesktopLayerOutputs::followsThePointersMonitor()
{
    CompositorSession session{CompositorSession::Sway};
    QString error;
    QVERIFY2(session.start(&error), qPrintable(error));
    const QString shots = session.screenshots() + QStringLiteral("-layer-pointer");
    QVERIFY(!session.addOutput().isEmpty());
    QVERIFY(session.movePointer(QPoint(width / 2, 800)));

    NyroOnCompositor nyro(session, NyroOnCompositor::Wayland);
    QVERIFY(nyro.writeSettings(R"({"nyro.showOn": "pointer"})"));
    QVERIFY2(nyro.start(&error), qPrintable(error));
    QTRY_VERIFY_WITH_TIMEOUT(near(shownCentre(nyro), width / 2), 10000);

    // Passing over the second monitor's top edge is not resting there; resting at its top centre is.
    QVERIFY(session.movePointer(QPoint(width + width / 2 - 60, 400), 4));
    QVERIFY(session.movePointer(QPoint(width + width / 2 - 60, 0), 4));
    QVERIFY(session.movePointer(QPoint(width + width / 2 - 60, 400), 2));
    QTest::qWait(500);
    QVERIFY(near(shownCentre(nyro), width / 2));
    QVERIFY(session.movePointer(QPoint(width + width / 2 - 60, 0), 4));
    QTRY_VERIFY_WITH_TIMEOUT(near(shownCentre(nyro), width + width / 2), 10000);
    QTest::qWait(600);
    QVERIFY(notchShownAt(session, shots + "-second.png", width));
    QVERIFY2(!notchShownAt(session, shots + "-second.png", 0), "the notch stayed on the first monitor");

    // And back, once the pointer rests at the first monitor's top centre.
    QVERIFY(session.movePointer(QPoint(width / 2 + 60, 400), 4));
    QVERIFY(session.movePointer(QPoint(width / 2 + 60, 0), 4));
    QTRY_VERIFY_WITH_TIMEOUT(near(shownCentre(nyro), width / 2), 10000);
}

// On a monitor right of the first, the panel grows and shrinks as one surface and leaves no strips behind.
void TestDesktopLayerOutputs::opensAndClosesOnASecondMonitor()
{
    CompositorSession session{CompositorSession::Sway};
    QString error;
    QVERIFY2(session.start(&error), qPrintable(error));
    const QString shots = session.screenshots() + QStringLiteral("-layer-second");
    const QString second = session.addOutput();
    QVERIFY(!second.isEmpty());
    QVERIFY(session.movePointer(QPoint(width + width / 2, 800)));
    NyroOnCompositor nyro(session, NyroOnCompositor::Wayland);
    QVERIFY(nyro.writeSettings(QStringLiteral(R"({"nyro.showOn": "monitor:%1"})").arg(second).toUtf8()));
    QVERIFY2(nyro.start(&error), qPrintable(error));
    QTRY_VERIFY_WITH_TIMEOUT(near(shownCentre(nyro), width + width / 2), 10000);
    hoverOpensAndCloses(session, nyro, width);
    noStaleStrips(session, nyro, shots + "-after-preview.png", width);
    QCOMPARE(nyro.run({}), 0);
    QTRY_COMPARE_WITH_TIMEOUT(nyro.presentation(), QStringLiteral("expanded"), 10000);
    QTest::qWait(800);
    QVERIFY(session.key(QStringLiteral("Escape")));
    QTRY_COMPARE_WITH_TIMEOUT(nyro.presentation(), QStringLiteral("collapsed"), 10000);
    noStaleStrips(session, nyro, shots + "-after-expanded.png", width);
}

QTEST_GUILESS_MAIN(TestDesktopLayerOutputs)
#include "tst_desktoplayeroutputs.moc"
