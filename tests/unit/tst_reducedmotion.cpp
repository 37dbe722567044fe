// The desktop's wish for less motion, read from a real GSettings store (dconf, its writer started by a
// private session bus, its database in a private configuration folder) changed from outside with the
// `gsettings` tool while running, and from a settings portal of the test's own on a private bus.
#include "core/NyroStore.h"
#include "media/NyroMusicView.h"
#include "panel/NyroPanel.h"
#include "PanelHarness.h"
#include "PrivateSessionBus.h"
#include "TestSettingsPortal.h"
#include "platform/linux/desktop/NyroDesktopMotion.h"
#include "ui/NyroEqualizer.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {
const QString schema = QStringLiteral("org.gnome.desktop.interface");
const QString key = QStringLiteral("enable-animations");

QDBusMessage reducedMotionChanged(uint value) { return TestSettingsPortal::changed(QStringLiteral("reduced-motion"), value); }
} // namespace

class TestReducedMotion : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void nothingToFollowIsCalm_data();
    void nothingToFollowIsCalm();
    void followsTheDesktopWhileRunning();
    void followsThePortal();
    void portalWithoutTheSwitchLeavesItToTheTool();
    void panelChangesSizeAtOnce();
    void equalizerHoldsStillYetShowsPlaying();

private:
    // As a person or a settings program would: through another process.
    void setAnimations(bool on)
    {
        QProcess gsettings;
        gsettings.setProcessEnvironment(m_bus->environment());
        gsettings.start(QStringLiteral("gsettings"),
                        {QStringLiteral("set"), schema, key, on ? QStringLiteral("true") : QStringLiteral("false")});
        QVERIFY(gsettings.waitForFinished(10000));
        QCOMPARE(gsettings.exitCode(), 0);
    }

    std::shared_ptr<NyroDesktopMotion> motionOnTheBus()
    {
        return std::make_shared<NyroDesktopMotion>(m_bus->connection(), schema, key, m_bus->environment());
    }

    QTemporaryDir m_config;
    std::unique_ptr<PrivateSessionBus> m_bus;
};

void TestReducedMotion::initTestCase()
{
    QVERIFY(m_config.isValid());
    if (QStandardPaths::findExecutable(QStringLiteral("gsettings")).isEmpty())
        QSKIP("gsettings (libglib2.0-bin) is not installed");
    // Inherited by the bus, the dconf writer it starts and every `gsettings`.
    qputenv("GSETTINGS_BACKEND", "dconf");
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    m_bus = std::make_unique<PrivateSessionBus>();
    QVERIFY(m_bus->isValid());
}

void TestReducedMotion::init() { setAnimations(true); }

void TestReducedMotion::nothingToFollowIsCalm_data()
{
    QTest::addColumn<QString>("schemaId");
    QTest::addColumn<QString>("keyName");
    QTest::newRow("schema not installed") << QStringLiteral("org.example.nyro.absent") << key;
    QTest::newRow("key not in the schema") << schema << QStringLiteral("nyro-absent-key");
    QTest::newRow("key not a switch") << schema << QStringLiteral("cursor-size");
}

void TestReducedMotion::nothingToFollowIsCalm()
{
    QFETCH(QString, schemaId);
    QFETCH(QString, keyName);
    NyroDesktopMotion motion(QDBusConnection(QStringLiteral("no bus")), schemaId, keyName, m_bus->environment());
    QTRY_VERIFY(motion.hasLooked());
    QVERIFY(!motion.isFollowingSettings());
    QVERIFY(!motion.reduced());
}

void TestReducedMotion::followsTheDesktopWhileRunning()
{
    setAnimations(false);
    std::shared_ptr<NyroDesktopMotion> motion = motionOnTheBus();
    QTRY_VERIFY(motion->reduced());
    QVERIFY(motion->isFollowingSettings());

    NyroTestPlatform env;
    env.motion = motion;
    NyroStore store(env.platform());
    QSignalSpy changes(&store, &NyroStore::reduceMotionChanged);
    QVERIFY(store.reduceMotion());

    setAnimations(true);
    QTRY_VERIFY(!store.reduceMotion());
    QCOMPARE(changes.count(), 1);
    setAnimations(false);
    QTRY_VERIFY(store.reduceMotion());
    QCOMPARE(changes.count(), 2);
}

void TestReducedMotion::followsThePortal()
{
    PrivateSessionBus bus;
    QVERIFY(bus.isValid());
    TestSettingsPortal portal(1); // reduce
    QDBusConnection portalSide = QDBusConnection::connectToBus(bus.address(), QStringLiteral("test-portal"));
    QVERIFY(portal.publishOn(portalSide));

    // The portal serves GNOME's switch too; no dconf on this bus.
    portal.others.insert(schema + QLatin1Char(' ') + key, true);
    NyroDesktopMotion motion(bus.connection(), schema, key);
    QTRY_VERIFY(motion.reduced());
    QTRY_VERIFY(motion.isFollowingSettings());
    QSignalSpy changes(&motion, &NyroMotionPreference::changed);

    QVERIFY(portalSide.send(TestSettingsPortal::changed(schema, key, false)));
    QVERIFY(portalSide.send(reducedMotionChanged(0)));
    QTest::qWait(200);
    QVERIFY(motion.reduced()); // the switch still asks
    QVERIFY(portalSide.send(TestSettingsPortal::changed(schema, key, true)));
    QTRY_VERIFY(!motion.reduced());
    QCOMPARE(changes.count(), 1);
    // A value the portal may define later reads as no preference.
    QVERIFY(portalSide.send(reducedMotionChanged(7)));
    QTest::qWait(200);
    QVERIFY(!motion.reduced());

    // Another program on the bus cannot pass itself off as the portal.
    {
        QDBusConnection other = QDBusConnection::connectToBus(bus.address(), QStringLiteral("test-impostor"));
        QVERIFY(other.send(reducedMotionChanged(1)));
        QTest::qWait(300);
        QVERIFY(!motion.reduced());
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("test-impostor"));
    QDBusConnection::disconnectFromBus(QStringLiteral("test-portal"));
}

// A portal that knows only its own keys: GNOME's switch is read by the tool, and followed.
void TestReducedMotion::portalWithoutTheSwitchLeavesItToTheTool()
{
    TestSettingsPortal portal(0);
    QDBusConnection portalSide = QDBusConnection::connectToBus(m_bus->address(), QStringLiteral("test-portal-2"));
    QVERIFY(portal.publishOn(portalSide));
    setAnimations(false);
    std::shared_ptr<NyroDesktopMotion> motion = motionOnTheBus();
    QTRY_VERIFY(motion->reduced());
    setAnimations(true);
    QTRY_VERIFY(!motion->reduced());
    QDBusConnection::disconnectFromBus(QStringLiteral("test-portal-2"));
}

void TestReducedMotion::panelChangesSizeAtOnce()
{
    std::shared_ptr<NyroDesktopMotion> motion = motionOnTheBus();
    QTRY_VERIFY(motion->hasLooked());
    setAnimations(false);
    QTRY_VERIFY(motion->reduced());
    PanelHarness h(FakeScreens::notched(QRectF(0, 0, 1512, 982), 664.5, 849.5, 31.6), motion);
    h.controller->panel()->show();

    h.pointAt(PanelHarness::atNotch);
    h.check();
    h.check(0.08);
    QCOMPARE(h.presentation(), NyroPanelGeometry::preview);
    QVERIFY(!h.animating());
    QCOMPARE(h.controller->panel()->geometry(), h.target());

    // Animations back on while the panel is open: the next change moves again.
    setAnimations(true);
    QTRY_VERIFY(!h.store->reduceMotion());
    h.controller->toggle();
    QCOMPARE(h.presentation(), NyroPanelGeometry::expanded);
    QVERIFY(h.animating());
}

void TestReducedMotion::equalizerHoldsStillYetShowsPlaying()
{
    const auto moving = NyroEqualizer::barHeights(true, true, 5.0);
    const auto still = NyroEqualizer::stillHeights(true);
    for (size_t i = 0; i < still.size(); ++i) {
        QVERIFY(still[i] > NyroEqualizer::restHeight);
        QVERIFY(still[i] <= NyroEqualizer::peakHeights[i]);
        QVERIFY(moving[i] >= NyroEqualizer::restHeight);
    }
    QVERIFY(still[1] > still[0]); // uneven, so it reads as sound, not as a bar chart at rest
    QCOMPARE(NyroEqualizer::stillHeights(false)[1], NyroEqualizer::restHeight);

    NyroEqualizer eq;
    eq.setPlaying(true);
    eq.show();
    QVERIFY(eq.isTicking());
    eq.setStill(true);
    QVERIFY(!eq.isTicking());
    eq.setStill(false);
    QVERIFY(eq.isTicking());

    // The Music tab's equaliser follows the desktop while the tab is open.
    std::shared_ptr<NyroDesktopMotion> motion = motionOnTheBus();
    QTRY_VERIFY(motion->hasLooked());
    NyroTestPlatform env;
    env.motion = motion;
    NyroStore store(env.platform());
    NyroMusicView view(&store);
    view.show();
    auto *shown = view.findChild<NyroEqualizer *>();
    QVERIFY(shown);
    QVERIFY(!shown->still());
    setAnimations(false);
    QTRY_VERIFY(shown->still());
}

QTEST_MAIN(TestReducedMotion)
#include "tst_reducedmotion.moc"
