#include "CompositorSession.h"

#include <QJsonObject>
#include <QProcess>
#include <QTest>

// The real program on real Wayland compositors, through their XWayland (on KWin as its native layer
// surface): the pointer leaving the panel closes the preview and the expanded panel as on X11. Collapsed
// and quiet, the hover check sleeps, and the pointer coming to the notch wakes it. On sway it leaves for the bare desktop, where no
// X11 window is under it and XWayland stops reporting where the pointer is. mutter 43 tells its XWayland
// that the pointer left, but XWayland goes on reporting it over the panel, with no leave event: there it
// leaves for an X11 window, whose position reports are true.
class TestDesktopHover : public QObject {
    Q_OBJECT
private slots:
    void leavingForTheDesktopCloses_data();
    void leavingForTheDesktopCloses();
};

void TestDesktopHover::leavingForTheDesktopCloses_data()
{
    CompositorSession::addKindRows();
    QTest::newRow("kwin") << int(CompositorSession::KWin);
}

void TestDesktopHover::leavingForTheDesktopCloses()
{
    QFETCH(int, kind);
    CompositorSession session{CompositorSession::Kind(kind)};
    QString error;
    QVERIFY2(session.start(&error), qPrintable(error));
    NyroOnCompositor nyro(session);
    QVERIFY2(nyro.start(&error), qPrintable(error));
    const QString shots = session.screenshots();
    // KWin takes no screenshots here.
    const auto shot = [&](const QString &name) {
        return session.kind() == CompositorSession::KWin || session.screenshot(shots + name);
    };

    const QRect screen = session.xScreen();
    QPoint desktop(screen.left() + 80, screen.bottom() - 120);
    QProcess window;
    if (session.kind() == CompositorSession::Mutter) {
        window.setProcessEnvironment(session.x11Environment());
        window.start("xmessage", {"-geometry", "600x300+40+600", "Another program"});
        QVERIFY(window.waitForStarted());
        QByteArray info;
        QTRY_VERIFY_WITH_TIMEOUT(session.runX11("xwininfo", {"-name", "xmessage"}, &info) == 0, 10000);
        desktop = QPoint(300, 750);
    }
    const QPoint notch(screen.center().x(), screen.top() + 6);
    QVERIFY(session.movePointer(desktop));
    QCOMPARE(nyro.presentation(), QStringLiteral("collapsed"));
    const auto resting = [&nyro] { return nyro.state().value("window").toObject().value("hoverResting").toBool(); };
    // Over the bare desktop (or, on KWin, off the native panel) the check sleeps. mutter's "desktop" here
    // is another program's X11 window, over which XWayland says truly where the pointer is and the check
    // asks as it always did.
    const bool restsThere = session.kind() != CompositorSession::Mutter;
    // Asleep for good, not woken again and again by a pointer the display only thinks is near.
    const auto staysResting = [&resting] {
        for (int i = 0; i < 6; ++i) {
            if (!resting())
                return false;
            QTest::qWait(150);
        }
        return true;
    };
    if (restsThere) {
        QTRY_VERIFY_WITH_TIMEOUT(resting(), 10000);
        QVERIFY(staysResting());
    }

    // Rest at the notch: the preview drops down.
    QVERIFY(session.movePointer(notch, 6));
    QTRY_COMPARE_WITH_TIMEOUT(nyro.presentation(), QStringLiteral("preview"), 10000);
    QTest::qWait(600); // the frame animation, for the picture only
    QVERIFY(shot("-preview.png"));

    // Away over the bare desktop: it closes.
    QVERIFY(session.movePointer(desktop, 6));
    QTRY_COMPARE_WITH_TIMEOUT(nyro.presentation(), QStringLiteral("collapsed"), 10000);
    QTest::qWait(600); // the frame animation, for the picture only
    QVERIFY(shot("-left.png"));
    if (restsThere) {
        QTRY_VERIFY_WITH_TIMEOUT(resting(), 10000);
        QVERIFY(staysResting());
    }

    // Asleep again, it wakes again.
    QVERIFY(session.movePointer(notch, 6));
    QTRY_COMPARE_WITH_TIMEOUT(nyro.presentation(), QStringLiteral("preview"), 10000);
    QVERIFY(session.movePointer(desktop, 6));
    QTRY_COMPARE_WITH_TIMEOUT(nyro.presentation(), QStringLiteral("collapsed"), 10000);

    // The expanded panel opened by command: the pointer comes in, then leaves for the desktop.
    QCOMPARE(nyro.run({}), 0);
    QTRY_COMPARE_WITH_TIMEOUT(nyro.presentation(), QStringLiteral("expanded"), 10000);
    QVERIFY(session.movePointer(QPoint(screen.center().x(), screen.top() + 200), 6));
    QTest::qWait(300);
    QCOMPARE(nyro.presentation(), QStringLiteral("expanded"));
    QTest::qWait(600); // the frame animation, for the picture only
    QVERIFY(shot("-expanded.png"));
    QVERIFY(session.movePointer(desktop, 6));
    QTRY_COMPARE_WITH_TIMEOUT(nyro.presentation(), QStringLiteral("collapsed"), 10000);
    window.kill();
    window.waitForFinished();
}

QTEST_GUILESS_MAIN(TestDesktopHover)
#include "tst_desktophover.moc"
