// The desktop's wish for less motion, read from a real GSettings store (the keyfile backend in a
// private configuration folder) changed from outside with the `gsettings` tool while running, and
// from a settings portal of the test's own on a private bus.
#include "core/NyroStore.h"
#include "media/NyroMusicView.h"
#include "panel/NyroPanel.h"
#include "PanelHarness.h"
#include "PrivateSessionBus.h"
#include "TestSettingsPortal.h"
#include "platform/linux/NyroDesktopMotion.h"
#include "ui/NyroEqualizer.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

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
    void panelChangesSizeAtOnce();
    void equalizerHoldsStillYetShowsPlaying();

private:
    // As a person or a settings program would: through another process.
    static void setAnimations(bool on)
    {
        QProcess gsettings;
        gsettings.start(QStringLiteral("gsettings"),
                        {QStringLiteral("set"), schema, key, on ? QStringLiteral("true") : QStringLiteral("false")});
        QVERIFY(gsettings.waitForFinished(10000));
        QCOMPARE(gsettings.exitCode(), 0);
    }

    QTemporaryDir m_config;
};

void TestReducedMotion::initTestCase()
{
    QVERIFY(m_config.isValid());
    // Chosen before the first use of GSettings in this process, and inherited by `gsettings`.
    qputenv("GSETTINGS_BACKEND", "keyfile");
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    if (QStandardPaths::findExecutable(QStringLiteral("gsettings")).isEmpty())
        QSKIP("gsettings (libglib2.0-bin) is not installed");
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
    NyroDesktopMotion motion(QDBusConnection(QStringLiteral("no bus")), schemaId, keyName);
    QVERIFY(!motion.isFollowingSettings());
    QVERIFY(!motion.reduced());
}

void TestReducedMotion::followsTheDesktopWhileRunning()
{
    setAnimations(false);
    NyroDesktopMotion motion;
    QVERIFY(motion.isFollowingSettings());
    QTRY_VERIFY(motion.reduced());

    NyroTestPlatform env;
    env.motion = std::shared_ptr<NyroMotionPreference>(&motion, [](NyroMotionPreference *) {});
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

    // No GNOME switch here: the portal alone speaks.
    NyroDesktopMotion motion(bus.connection(), QStringLiteral("org.example.nyro.absent"), key);
    QVERIFY(!motion.isFollowingSettings());
    QTRY_VERIFY(motion.reduced());
    QSignalSpy changes(&motion, &NyroMotionPreference::changed);

    QVERIFY(portalSide.send(reducedMotionChanged(0)));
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

void TestReducedMotion::panelChangesSizeAtOnce()
{
    auto motion = std::make_shared<NyroDesktopMotion>();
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
    auto motion = std::make_shared<NyroDesktopMotion>();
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
