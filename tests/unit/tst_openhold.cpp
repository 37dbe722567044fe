#include "panel/NyroOpenHold.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <QWidget>

// A panel opened on purpose is let go when the person turns to another window, not when Qt reports,
// late, the keyboard the panel itself gave back as it closed the time before.
class TestOpenHold : public QObject {
    Q_OBJECT
private slots:
    void keyboardLoss_data();
    void keyboardLoss();
};

void TestOpenHold::keyboardLoss_data()
{
    QTest::addColumn<bool>("handedBack");     // the panel gave the keyboard back as it closed before
    QTest::addColumn<bool>("activatedFirst"); // the panel had the keyboard again before the loss came
    QTest::addColumn<int>("lossAfterMs");     // when the loss is reported, after the panel was opened
    QTest::addColumn<bool>("holds");
    QTest::newRow("a click elsewhere") << false << true << 2000 << false;
    QTest::newRow("a loss reported at once belongs to the close before") << false << false << 100 << true;
    QTest::newRow("the hand-back reported late, on a loaded machine") << true << false << 2000 << true;
    QTest::newRow("a click elsewhere after the hand-back was merged away") << true << true << 2000 << false;
}

void TestOpenHold::keyboardLoss()
{
    QFETCH(bool, handedBack);
    QFETCH(bool, activatedFirst);
    QFETCH(int, lossAfterMs);
    QFETCH(bool, holds);
    QWidget window;
    QDateTime clock = QDateTime::fromSecsSinceEpoch(1'800'000'000);
    NyroOpenHold hold(&window, [&clock] { return clock; });
    if (handedBack)
        hold.expectHandBack();
    hold.begin();
    if (activatedFirst) {
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&window, &activate);
    }
    clock = clock.addMSecs(lossAfterMs);
    QEvent loss(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(&window, &loss);
    QCOMPARE(hold.holds(), holds);
}

QTEST_MAIN(TestOpenHold)
#include "tst_openhold.moc"
