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
} // namespace

class TestDesktopLayerOutputs : public QObject {
    Q_OBJECT
private slots:
    void followsTheChosenMonitor();
    void followsThePointersMonitor();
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

QTEST_GUILESS_MAIN(TestDesktopLayerOutputs)
#include "tst_desktoplayeroutputs.moc"
