#include "platform/linux/display/NyroQtScreens.h"

#include <QApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>

// On a desktop that Qt scales (a dense screen, or a DPI the display server reports), the pointer comes
// from X11 in device pixels and must land where Qt puts the panel.
class TestScaledPointer : public QObject {
    Q_OBJECT
private slots:
    void pointerIsInQtsCoordinates_data();
    void pointerIsInQtsCoordinates();
};

void TestScaledPointer::pointerIsInQtsCoordinates_data()
{
    QTest::addColumn<QPoint>("native");
    QTest::addColumn<QPointF>("expected");
    QTest::newRow("top left") << QPoint(0, 0) << QPointF(0, 0);
    QTest::newRow("at the notch") << QPoint(756, 8) << QPointF(378, 4);
    QTest::newRow("an odd pixel") << QPoint(1001, 501) << QPointF(500.5, 250.5);
}

void TestScaledPointer::pointerIsInQtsCoordinates()
{
    QFETCH(QPoint, native);
    QFETCH(QPointF, expected);
    QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(), 2.0);
    NyroQtScreens screens;
    QCOMPARE(QProcess::execute("xdotool", {"mousemove", QString::number(native.x()), QString::number(native.y())}), 0);
    QTRY_COMPARE(screens.pointer(), expected);
}

int main(int argc, char **argv)
{
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestScaledPointer test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scaledpointer.moc"
