// The desktop's light or dark preference from the settings portal, over a private bus with a portal
// of the test's own.
#include "platform/linux/NyroPortalAppearance.h"
#include "PrivateSessionBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QTest>

namespace {
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

// Answers the colour scheme it holds (0 none, 1 dark, 2 light) and announces changes.
class TestPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    uint scheme = 1;

public slots:
    QDBusVariant Read(const QString &, const QString &)
    {
        // The portal wraps the value in a second variant.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(scheme)));
    }
};
} // namespace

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
    TestPortal portal;
    QDBusConnection portalSide = QDBusConnection::connectToBus(bus.address(), QStringLiteral("test-portal"));
    QVERIFY(portalSide.registerObject(portalPath, &portal, QDBusConnection::ExportAllSlots));
    QVERIFY(portalSide.registerService(portalService));

    bus.freeze();
    NyroPortalAppearance appearance(bus.connection());
    bus.thaw();

    // Dark, as the portal answers.
    QTRY_VERIFY(!appearance.systemIsLight());

    // The desktop switches to light.
    portal.scheme = 2;
    QDBusMessage changed = QDBusMessage::createSignal(portalPath, settingsInterface, QStringLiteral("SettingChanged"));
    changed << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
            << QVariant::fromValue(QDBusVariant(uint(2)));
    QVERIFY(portalSide.send(changed));
    QTRY_VERIFY(appearance.systemIsLight());

    // Another program on the bus cannot pass itself off as the portal.
    QDBusConnection other = QDBusConnection::connectToBus(bus.address(), QStringLiteral("test-impostor"));
    QDBusMessage forged = QDBusMessage::createSignal(portalPath, settingsInterface, QStringLiteral("SettingChanged"));
    forged << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
           << QVariant::fromValue(QDBusVariant(uint(1)));
    QVERIFY(other.send(forged));
    QTest::qWait(300);
    QVERIFY(appearance.systemIsLight());

    QDBusConnection::disconnectFromBus(QStringLiteral("test-impostor"));
    QDBusConnection::disconnectFromBus(QStringLiteral("test-portal"));
}

QTEST_MAIN(TestPortalAppearance)
#include "tst_portalappearance.moc"
