#include "CompositorSession.h"

#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The real program under real compositors, beside the desktop's own things: a program that goes
// full-screen (as X11 programs ask their window manager) hides the collapsed notch until it comes back;
// a panel opened by `nyro --shelf` from elsewhere stays open until the pointer has come in and left.
class TestDesktopPlace : public QObject {
    Q_OBJECT
private slots:
    void fullScreenWindowHidesTheNotch_data();
    void fullScreenWindowHidesTheNotch();
    void openedForAFileStaysOpen_data();
    void openedForAFileStaysOpen();
};

namespace {
QJsonObject window(NyroOnCompositor &nyro) { return nyro.state()[QStringLiteral("window")].toObject(); }

bool startProgram(QProcess &program, CompositorSession &session, const QStringList &arguments)
{
    program.setProcessEnvironment(session.x11Environment());
    program.start(QStringLiteral(NYRO_TEST_TOOLS_DIR "/nyro_x11_window"), arguments);
    return program.waitForStarted() && program.waitForReadyRead(10000) && program.readLine().trimmed() == "ready";
}

} // namespace

void TestDesktopPlace::fullScreenWindowHidesTheNotch_data() { CompositorSession::addKindRows(); }

void TestDesktopPlace::fullScreenWindowHidesTheNotch()
{
    QFETCH(int, kind);
    CompositorSession session{CompositorSession::Kind(kind)};
    QString error;
    QVERIFY2(session.start(&error), qPrintable(error));
    NyroOnCompositor nyro(session);
    QVERIFY2(nyro.start(&error), qPrintable(error));
    const QString shots = session.screenshots();
    QTRY_VERIFY_WITH_TIMEOUT(window(nyro)[QStringLiteral("shown")].toBool(), 10000);

    QProcess program;
    QVERIFY(startProgram(program, session, {QStringLiteral("window")}));
    program.write("full\n");
    QTRY_VERIFY_WITH_TIMEOUT(!window(nyro)[QStringLiteral("shown")].toBool(), 10000);
    QTest::qWait(600); // the compositor's next frame, for the picture only
    QVERIFY(session.screenshot(shots + "-fullscreen.png"));

    program.write("normal\n");
    QTRY_VERIFY_WITH_TIMEOUT(window(nyro)[QStringLiteral("shown")].toBool(), 10000);
    QTest::qWait(600);
    QVERIFY(session.screenshot(shots + "-windowed.png"));

    // Opened on purpose it shows over the full-screen program.
    program.write("full\n");
    QTRY_VERIFY_WITH_TIMEOUT(!window(nyro)[QStringLiteral("shown")].toBool(), 10000);
    QCOMPARE(nyro.run({}), 0);
    QTRY_COMPARE_WITH_TIMEOUT(nyro.presentation(), QStringLiteral("expanded"), 10000);
    QVERIFY(window(nyro)[QStringLiteral("shown")].toBool());
    QTest::qWait(600);
    QVERIFY(session.screenshot(shots + "-fullscreen-opened.png"));
    program.closeWriteChannel();
    QVERIFY(program.waitForFinished(5000));
}

void TestDesktopPlace::openedForAFileStaysOpen_data() { CompositorSession::addKindRows(); }

void TestDesktopPlace::openedForAFileStaysOpen()
{
    QFETCH(int, kind);
    CompositorSession session{CompositorSession::Kind(kind)};
    QString error;
    QVERIFY2(session.start(&error), qPrintable(error));
    NyroOnCompositor nyro(session);
    QVERIFY2(nyro.start(&error), qPrintable(error));
    const QString shots = session.screenshots();
    const QRect screen = session.xScreen();
    // mutter's XWayland goes on reporting the pointer over the panel once it leaves for the bare
    // desktop: there it leaves for an X11 window, as in the hover test.
    QProcess program;
    QPoint away(screen.left() + 80, screen.bottom() - 120);
    if (session.kind() == CompositorSession::Mutter) {
        program.setProcessEnvironment(session.x11Environment());
        program.start("xmessage", {"-geometry", "600x300+40+600", "Another program"});
        QVERIFY(program.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(session.runX11("xwininfo", {"-name", "xmessage"}) == 0, 10000);
        away = QPoint(300, 750);
    }
    QVERIFY(session.movePointer(away));

    // "Open With" from a file manager: the Shelf opens and stays while the pointer is elsewhere.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("report.txt"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write("figures") > 0);
    f.close();
    QCOMPARE(nyro.run({QStringLiteral("--shelf"), file}), 0);
    QTRY_COMPARE_WITH_TIMEOUT(nyro.presentation(), QStringLiteral("expanded"), 10000);
    QCOMPARE(nyro.state()[QStringLiteral("presentation")].toObject()[QStringLiteral("selectedTab")].toString(),
             QStringLiteral("Shelf"));
    QTest::qWait(2500); // longer than any closing delay
    QCOMPARE(nyro.presentation(), QStringLiteral("expanded"));
    QVERIFY(session.screenshot(shots + "-shelf-opened.png"));

    // The pointer comes in and leaves: the panel closes as after hover.
    QVERIFY(session.movePointer(QPoint(screen.center().x(), screen.top() + 200), 6));
    QTest::qWait(300);
    QCOMPARE(nyro.presentation(), QStringLiteral("expanded"));
    QVERIFY(session.movePointer(away, 6));
    QTRY_COMPARE_WITH_TIMEOUT(nyro.presentation(), QStringLiteral("collapsed"), 10000);
    program.kill();
    program.waitForFinished();
}

QTEST_GUILESS_MAIN(TestDesktopPlace)
#include "tst_desktopplace.moc"
