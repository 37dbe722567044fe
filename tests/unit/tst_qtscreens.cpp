#include "platform/linux/display/NyroQtScreens.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

class TestQtScreens : public QObject {
    Q_OBJECT
private slots:
    void reportsQtsScreensAndPointer();
    void aBurstOfChangesIsAnnouncedOnce();
};

void TestQtScreens::reportsQtsScreensAndPointer()
{
    NyroQtScreens screens;
    const QScreen *primary = QGuiApplication::primaryScreen();
    QVERIFY(primary);
    const auto main = screens.mainScreen();
    QVERIFY(main);
    QCOMPARE(main->frame, QRectF(primary->geometry()));
    QCOMPARE(main->name, primary->name());
    // No screen on Linux reports a camera housing.
    QCOMPARE(main->safeAreaTopInset, 0.0);
    QVERIFY(!main->auxiliaryTopLeftArea && !main->auxiliaryTopRightArea);
    QCOMPARE(screens.screens().size(), QGuiApplication::screens().size());

    QCursor::setPos(QPoint(123, 45));
    QCOMPARE(screens.pointer(), QPointF(QCursor::pos()));
}

void TestQtScreens::aBurstOfChangesIsAnnouncedOnce()
{
    NyroQtScreens screens;
    QSignalSpy changed(&screens, &NyroScreens::changed);
    QScreen *primary = QGuiApplication::primaryScreen();

    // As a monitor being plugged in does: the geometry moves and the primary screen changes.
    emit primary->geometryChanged(primary->geometry());
    emit qGuiApp->primaryScreenChanged(primary);
    emit primary->geometryChanged(primary->geometry());
    QCOMPARE(changed.count(), 0); // answered once Qt has finished its own bookkeeping
    QVERIFY(changed.wait(1000));
    QTest::qWait(50);
    QCOMPARE(changed.count(), 1);
}

QTEST_MAIN(TestQtScreens)
#include "tst_qtscreens.moc"
