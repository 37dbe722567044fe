/*
 * Checks the panel's placement arithmetic as plain functions of rectangles and points, on screens
 * made up by FakeScreens and without showing a window. Tables feed the measuring of a camera
 * notch, the panel's frame in its presentations, the zone round the notch in which the pointer
 * counts as inside, and the margins round an open panel. Many rows come in pairs just within and
 * just past a limit, so a changed constant, rounding or comparison fails a named row. Horizontal
 * figures mostly follow from the built-in screen's centre, 756.
 */
#include "FakeScreens.h"
#include "panel/NyroPanelGeometry.h"

#include <QTest>

using namespace NyroPanelGeometry;

// The table columns carry these optionals through QVariant, which has to know the types; the macro
// belongs outside any namespace and ahead of the first use in a column.
Q_DECLARE_METATYPE(std::optional<NyroScreenInfo>)
Q_DECLARE_METATYPE(std::optional<QSizeF>)

namespace {
const QRectF builtIn(0, 0, 1512, 982);
}

class TestPanelGeometry : public QObject {
    Q_OBJECT
private slots:
    void notchMeasurement_data();
    void notchMeasurement();
    void frames_data();
    void frames();
    void notchZone_data();
    void notchZone();
    void panelMargins_data();
    void panelMargins();
};

void TestPanelGeometry::notchMeasurement_data()
{
    QTest::addColumn<std::optional<NyroScreenInfo>>("screen");
    QTest::addColumn<std::optional<QSizeF>>("expected");

    const auto none = std::optional<QSizeF>();
    QTest::newRow("no screen") << std::optional<NyroScreenInfo>() << none;
    QTest::newRow("plain screen") << std::optional(FakeScreens::plain(builtIn)) << none;
    QTest::newRow("built-in 185 x 31.6") << std::optional(FakeScreens::notched(builtIn, 664.5, 849.5, 31.6))
                                         << std::optional(QSizeF(185, 32));
    QTest::newRow("inset half rounds up") << std::optional(FakeScreens::notched(builtIn, 664.5, 849.5, 32.5))
                                          << std::optional(QSizeF(185, 33));
    // The lower limit is exclusive: a gap of 80 is no notch, while 80.5 is one and comes out
    // rounded up to 81.
    QTest::newRow("gap exactly 80") << std::optional(FakeScreens::notched(builtIn, 700, 780, 32)) << none;
    QTest::newRow("gap 80.5") << std::optional(FakeScreens::notched(builtIn, 700, 780.5, 32))
                              << std::optional(QSizeF(81, 32));
    // 0.6 of 1512 is 907.2.
    QTest::newRow("gap 907.2 is too wide") << std::optional(FakeScreens::notched(builtIn, 300, 1207.2, 32)) << none;
    // The upper limit applies before rounding: 907.2 would round to 907, the very width accepted
    // here, and yet it is refused.
    QTest::newRow("gap 907 is a notch") << std::optional(FakeScreens::notched(builtIn, 300, 1207, 32))
                                        << std::optional(QSizeF(907, 32));

    auto noInset = FakeScreens::notched(builtIn, 664.5, 849.5, 31.6);
    noInset.safeAreaTopInset = 0;
    QTest::newRow("areas without an inset") << std::optional(noInset) << none;
    auto oneArea = FakeScreens::notched(builtIn, 664.5, 849.5, 31.6);
    oneArea.auxiliaryTopRightArea.reset();
    QTest::newRow("one area missing") << std::optional(oneArea) << none;
    // With the edges swapped the gap is 664.5 - 849.5 = -185, which must come out as no notch, not
    // as a negative size.
    auto crossed = FakeScreens::notched(builtIn, 849.5, 664.5, 31.6);
    QTest::newRow("areas overlapping") << std::optional(crossed) << none;
}

void TestPanelGeometry::notchMeasurement()
{
    QFETCH(std::optional<NyroScreenInfo>, screen);
    QFETCH(std::optional<QSizeF>, expected);
    QCOMPARE(nativeNotchSize(screen), expected);
}

void TestPanelGeometry::frames_data()
{
    QTest::addColumn<QRectF>("screen");
    QTest::addColumn<int>("presentation");
    QTest::addColumn<QSizeF>("compact");
    QTest::addColumn<QRect>("expected");

    const QSizeF notch(185, 32);
    // 756 - 92.5 = 663.5, away from zero.
    QTest::newRow("collapsed on the notch") << builtIn << int(collapsed) << notch << QRect(664, 0, 185, 32);
    // Half of 373 is 186.5, and 756 - 186.5 = 569.5 rounds to 570, half a unit right of the true
    // centre.
    QTest::newRow("collapsed with wings") << builtIn << int(collapsed) << QSizeF(373, 32) << QRect(570, 0, 373, 32);
    QTest::newRow("imitated notch") << builtIn << int(collapsed) << QSizeF(240, 40) << QRect(636, 0, 240, 40);
    QTest::newRow("preview") << builtIn << int(preview) << notch << QRect(346, 0, 820, 165);
    QTest::newRow("expanded") << builtIn << int(expanded) << notch << QRect(414, 0, 684, 435);
    QTest::newRow("screen to the right, lower")
        << QRectF(1512, 200, 1920, 1080) << int(expanded) << notch << QRect(1512 + 960 - 342, 200, 684, 435);
    // -756 - 92.5 = -848.5, away from zero is -849.
    QTest::newRow("screen left of the origin")
        << QRectF(-1512, 0, 1512, 982) << int(collapsed) << notch << QRect(-849, 0, 185, 32);
    QTest::newRow("odd-width screen") << QRectF(0, 0, 1511, 900) << int(collapsed) << QSizeF(240, 40)
                                      << QRect(636, 0, 240, 40); // 755.5 - 120 = 635.5
}

void TestPanelGeometry::frames()
{
    QFETCH(QRectF, screen);
    QFETCH(int, presentation);
    QFETCH(QSizeF, compact);
    QFETCH(QRect, expected);
    // Two steps in one: presentationSize gives the size, then frame centres it along the screen's
    // top edge. The presentation travels through the table as a plain int and is cast back here.
    QCOMPARE(frame(screen, presentationSize(Presentation(presentation), compact)), expected);
}

void TestPanelGeometry::notchZone_data()
{
    QTest::addColumn<QSizeF>("compact");
    QTest::addColumn<bool>("hasNotch");
    QTest::addColumn<QPointF>("pointer");
    QTest::addColumn<bool>("inside");

    // 185 wide with a notch: 120.5 either side of 756, down to 47 below the top, 8 above it.
    const QSizeF notch(185, 32);
    QTest::newRow("centre") << notch << true << QPointF(756, 10) << true;
    // The zone is measured from the unrounded centre, 756 - 92.5 - 28 = 635.5, and its edge counts
    // as inside. Working from the collapsed frame, which starts at the rounded 664, would give 636
    // and lose this point.
    QTest::newRow("left edge") << notch << true << QPointF(635.5, 10) << true;
    QTest::newRow("left of it") << notch << true << QPointF(635, 10) << false;
    QTest::newRow("right edge") << notch << true << QPointF(876.5, 10) << true;
    QTest::newRow("right of it") << notch << true << QPointF(877, 10) << false;
    QTest::newRow("47 below") << notch << true << QPointF(756, 47) << true;
    QTest::newRow("48 below") << notch << true << QPointF(756, 48) << false;
    QTest::newRow("8 above") << notch << true << QPointF(756, -8) << true;
    QTest::newRow("9 above") << notch << true << QPointF(756, -9) << false;
    // One activity: 373 wide, 214.5 either side.
    QTest::newRow("wings widen it") << QSizeF(373, 32) << true << QPointF(756 - 214.5, 0) << true;
    QTest::newRow("beyond the wings") << QSizeF(373, 32) << true << QPointF(756 - 215, 0) << false;
    // Imitated notch: margin 14, depth 40 + 9.
    QTest::newRow("imitated, margin 14") << QSizeF(240, 40) << false << QPointF(756 - 134, 0) << true;
    QTest::newRow("imitated, past margin") << QSizeF(240, 40) << false << QPointF(756 - 134.5, 0) << false;
    QTest::newRow("imitated, 49 below") << QSizeF(240, 40) << false << QPointF(756, 49) << true;
    QTest::newRow("imitated, 50 below") << QSizeF(240, 40) << false << QPointF(756, 50) << false;
}

void TestPanelGeometry::notchZone()
{
    QFETCH(QSizeF, compact);
    QFETCH(bool, hasNotch);
    QFETCH(QPointF, pointer);
    QFETCH(bool, inside);
    // hasNotch is passed apart from the compact size and selects the margins: 28 beside and 15
    // below with a notch, 14 and 9 without one.
    QCOMPARE(isInNotchZone(pointer, builtIn, compact, hasNotch), inside);
}

void TestPanelGeometry::panelMargins_data()
{
    QTest::addColumn<QPointF>("pointer");
    QTest::addColumn<bool>("overPanel");
    QTest::addColumn<bool>("nearForDrag");

    // The preview frame: columns 346..1165, rows 0..164.
    QTest::newRow("inside") << QPointF(700, 100) << true << true;
    QTest::newRow("14 left") << QPointF(332, 100) << true << false;
    QTest::newRow("15 left") << QPointF(331, 100) << false << false;
    QTest::newRow("6 left") << QPointF(340, 100) << true << true;
    QTest::newRow("7 left") << QPointF(339, 100) << true << false;
    // On the right the margin counts from the last column, 346 + 820 - 1 = 1165, not from the edge
    // after it, so 1165 + 14 = 1179 is still over the panel.
    QTest::newRow("last column + 14") << QPointF(1179, 100) << true << false;
    QTest::newRow("last column + 15") << QPointF(1180, 100) << false << false;
    // The same holds below: the last row is 164, so 182 is over the panel and 170 is near enough
    // for a drag.
    QTest::newRow("last row + 18") << QPointF(700, 182) << true << false;
    QTest::newRow("last row + 19") << QPointF(700, 183) << false << false;
    QTest::newRow("last row + 6") << QPointF(700, 170) << true << true;
    QTest::newRow("last row + 7") << QPointF(700, 171) << true << false;
}

void TestPanelGeometry::panelMargins()
{
    QFETCH(QPointF, pointer);
    QFETCH(bool, overPanel);
    QFETCH(bool, nearForDrag);
    // The rows' numbers are worked out from this frame, which is also the one expected of the
    // preview in frames_data; change them together.
    const QRect previewFrame(346, 0, 820, 165);
    QCOMPARE(isOverPanel(pointer, previewFrame), overPanel);
    QCOMPARE(isNearPanelForFileDrag(pointer, previewFrame), nearForDrag);
}

QTEST_MAIN(TestPanelGeometry)
#include "tst_panelgeometry.moc"
