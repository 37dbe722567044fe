#include "CompositorSession.h"

#include <QJsonObject>
#include <QProcess>
#include <QTest>

// The real program on a sway with two monitors side by side. XWayland names no primary monitor, so Nyro
// starts on the one that holds the pointer; with "Show on: the monitor with the pointer" the notch moves
// to the monitor whose top edge the pointer rests at.
// XWayland knows where the pointer is only while it is over an X11 window: an X11 program fills each
// monitor, as a maximised browser or editor would.
class TestDesktopMonitors : public QObject {
    Q_OBJECT
private slots:
    void startsWhereThePointerIs();
    void followsThePointersMonitor();
};

namespace {
constexpr int width = CompositorSession::swayOutput.width();

// The centre of the panel's window, as the running Nyro reports it.
int panelCentre(NyroOnCompositor &nyro)
{
    const QJsonObject window = nyro.state()[QStringLiteral("window")].toObject();
    return window[QStringLiteral("x")].toInt() + window[QStringLiteral("width")].toInt() / 2;
}

bool near(int a, int b) { return qAbs(a - b) <= 1; }

// An X11 program on each of two monitors, the second plugged in here; the second monitor's name.
QString twoMonitorsWithPrograms(CompositorSession &session, QProcess (&programs)[2])
{
    const QString first = session.outputNames().value(0);
    const QString second = session.addOutput();
    if (first.isEmpty() || second.isEmpty())
        return {};
    for (int i = 0; i < 2; ++i) {
        if (session.swaymsg({QStringLiteral("focus"), QStringLiteral("output"), i == 0 ? first : second}) != 0)
            return {};
        programs[i].setProcessEnvironment(session.x11Environment());
        programs[i].start(QStringLiteral(NYRO_TEST_TOOLS_DIR "/nyro_x11_window"), {QStringLiteral("window")});
        if (!programs[i].waitForStarted() || !programs[i].waitForReadyRead(10000) || programs[i].readLine().trimmed() != "ready")
            return {};
    }
    return second;
}

void end(QProcess (&programs)[2])
{
    for (QProcess &program : programs) {
        program.closeWriteChannel();
        program.waitForFinished(5000);
    }
}
} // namespace

void TestDesktopMonitors::startsWhereThePointerIs()
{
    CompositorSession session{CompositorSession::Sway};
    QString error;
    QVERIFY2(session.start(&error), qPrintable(error));
    QProcess programs[2];
    QVERIFY2(!twoMonitorsWithPrograms(session, programs).isEmpty(), qPrintable(session.logs()));
    QVERIFY(session.movePointer(QPoint(width + 300, 600)));

    NyroOnCompositor nyro(session);
    QVERIFY2(nyro.start(&error), qPrintable(error));
    QTRY_VERIFY_WITH_TIMEOUT(near(panelCentre(nyro), width + width / 2), 10000);
    QTest::qWait(600); // the compositor's next frame, for the picture only
    QVERIFY(session.screenshot(session.screenshots() + "-second-monitor.png"));

    end(programs);
}

void TestDesktopMonitors::followsThePointersMonitor()
{
    CompositorSession session{CompositorSession::Sway};
    QString error;
    QVERIFY2(session.start(&error), qPrintable(error));
    QProcess programs[2];
    QVERIFY2(!twoMonitorsWithPrograms(session, programs).isEmpty(), qPrintable(session.logs()));
    QVERIFY(session.movePointer(QPoint(300, 600)));

    NyroOnCompositor nyro(session);
    QVERIFY(nyro.writeSettings(R"({"nyro.showOn": "pointer"})"));
    QVERIFY2(nyro.start(&error), qPrintable(error));
    QTRY_VERIFY_WITH_TIMEOUT(near(panelCentre(nyro), width / 2), 10000);

    // Resting at the second monitor's top edge.
    QVERIFY(session.movePointer(QPoint(width + 200, 500), 4));
    QTest::qWait(500);
    QVERIFY(near(panelCentre(nyro), width / 2));
    QVERIFY(session.movePointer(QPoint(width + 200, 1), 4));
    QTRY_VERIFY_WITH_TIMEOUT(near(panelCentre(nyro), width + width / 2), 10000);
    QTest::qWait(600);
    QVERIFY(session.screenshot(session.screenshots() + "-followed.png"));
    end(programs);
}

QTEST_GUILESS_MAIN(TestDesktopMonitors)
#include "tst_desktopmonitors.moc"
