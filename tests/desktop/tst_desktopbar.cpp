#include "CompositorSession.h"

#include <QJsonObject>
#include <QProcess>
#include <QTest>

// The real program under a window manager that honours the struts of a top bar (mutter, as GNOME's
// top bar asks): the collapsed notch hangs below the bar, and goes back to the top when it goes.
// sway publishes no work area to its XWayland, so there is nothing to hang below.
class TestDesktopBar : public QObject {
    Q_OBJECT
private slots:
    void notchHangsBelowATopBar();
};

void TestDesktopBar::notchHangsBelowATopBar()
{
    CompositorSession session{CompositorSession::Mutter};
    QString error;
    QVERIFY2(session.start(&error), qPrintable(error));
    NyroOnCompositor nyro(session);
    QVERIFY2(nyro.start(&error), qPrintable(error));
    const QString shots = QStringLiteral(NYRO_BINARY_DIR "/screenshots/desktop/mutter");
    auto top = [&nyro] { return nyro.state()[QStringLiteral("window")].toObject()[QStringLiteral("y")].toInt(-1); };
    const int screenTop = session.xScreen().top();
    QTRY_COMPARE_WITH_TIMEOUT(top(), screenTop, 10000);

    QProcess bar;
    bar.setProcessEnvironment(session.x11Environment());
    bar.start(QStringLiteral(NYRO_TEST_TOOLS_DIR "/nyro_x11_window"), {QStringLiteral("bar"), QStringLiteral("40")});
    QVERIFY(bar.waitForStarted() && bar.waitForReadyRead(10000));
    QTRY_COMPARE_WITH_TIMEOUT(top(), screenTop + 40, 10000);
    QTest::qWait(600); // the compositor's next frame, for the picture only
    QVERIFY(session.screenshot(shots + "-topbar.png"));

    bar.closeWriteChannel();
    QVERIFY(bar.waitForFinished(5000));
    QTRY_COMPARE_WITH_TIMEOUT(top(), screenTop, 10000);
}

QTEST_GUILESS_MAIN(TestDesktopBar)
#include "tst_desktopbar.moc"
