// The desktop's light or dark preference from the settings portal, over a private bus with a portal
// of the test's own.
#include "platform/linux/desktop/NyroPortalAppearance.h"
#include "PrivateSessionBus.h"
#include "TestSettingsPortal.h"

#include <QTest>

class TestPortalAppearance : public QObject {
    Q_OBJECT
private slots:
    void followsThePortalAfterASilentStart();
};

// Regression: subscribing to the portal's changes by its service name made Qt ask the bus for the
// portal's owner in a blocking call with the default 25-second time-out, so a bus silent at start-up
// froze the start; and the subscription never took, so changes of the desktop's preference were lost.
void TestPortalAppearance::followsThePortalAfterASilentStart()
{
    PrivateSessionBus bus;
    QVERIFY(bus.isValid());
    TestSettingsPortal portal(1); // dark
    QDBusConnection portalSide = QDBusConnection::connectToBus(bus.address(), QStringLiteral("test-portal"));
    QVERIFY(portal.publishOn(portalSide));

    bus.freeze();
    NyroPortalAppearance appearance(bus.connection());
    bus.thaw();

    // Dark, as the portal answers.
    QTRY_VERIFY(!appearance.systemIsLight());

    // The desktop switches to light.
    portal.value = 2;
    QVERIFY(portalSide.send(TestSettingsPortal::changed(QStringLiteral("color-scheme"), 2)));
    QTRY_VERIFY(appearance.systemIsLight());

    // Another program on the bus cannot pass itself off as the portal.
    QDBusConnection other = QDBusConnection::connectToBus(bus.address(), QStringLiteral("test-impostor"));
    QVERIFY(other.send(TestSettingsPortal::changed(QStringLiteral("color-scheme"), 1)));
    QTest::qWait(300);
    QVERIFY(appearance.systemIsLight());

    QDBusConnection::disconnectFromBus(QStringLiteral("test-impostor"));
    QDBusConnection::disconnectFromBus(QStringLiteral("test-portal"));
}

QTEST_MAIN(TestPortalAppearance)
#include "tst_portalappearance.moc"
