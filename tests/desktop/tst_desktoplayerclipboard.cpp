#include "CompositorSession.h"

#include <QJsonObject>
#include <QProcess>
#include <QTest>

// The clipboard history of the native panel, heard, read and set through the compositor's data-control:
// copies of X11 and Wayland programs alike, whichever window has the keyboard, with or without XWayland.
// A copy marked secret is passed over without its text ever being asked for.
namespace {
// The Clipboard tab of the expanded panel on a 1512 × 982 screen, third in the row, as a symbol after the
// chosen Music tab with its title, and its first row.
constexpr QPoint clipboardTab{571, 89};
constexpr QPoint firstRow{756, 254};
constexpr QPoint desktop{1200, 800};

int clipboardItems(NyroOnCompositor &nyro) { return nyro.state()["counts"].toObject()["clipboardItems"].toInt(); }
QJsonObject settings(NyroOnCompositor &nyro) { return nyro.state()["settings"].toObject(); }

QProcessEnvironment wayland(CompositorSession &session)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("WAYLAND_DISPLAY", session.waylandSocket());
    env.remove("DISPLAY");
    return env;
}

// A copy served by our data-control tool until the process goes; false when it did not take the clipboard.
bool copy(CompositorSession &session, QProcess &owner, const QStringList &arguments)
{
    owner.setProcessEnvironment(wayland(session));
    owner.start(QStringLiteral(NYRO_TEST_TOOLS_DIR "/nyro_wl_copy"), arguments);
    return owner.waitForStarted() && owner.waitForReadyRead(10000) && owner.readLine().trimmed() == "ready";
}

QString paste(CompositorSession &session)
{
    QProcess p;
    p.setProcessEnvironment(wayland(session));
    p.start(QStringLiteral("wl-paste"), {QStringLiteral("--no-newline")});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}
} // namespace

class TestDesktopLayerClipboard : public QObject {
    Q_OBJECT
private slots:
    void copiesOfEveryProgram_data();
    void copiesOfEveryProgram();
    void secretsAreNeverAskedFor_data();
    void secretsAreNeverAskedFor();
};

void TestDesktopLayerClipboard::copiesOfEveryProgram_data()
{
    QTest::addColumn<bool>("xwayland");
    QTest::newRow("with XWayland") << true;
    QTest::newRow("without XWayland") << false;
}

void TestDesktopLayerClipboard::copiesOfEveryProgram()
{
    QFETCH(bool, xwayland);
    CompositorSession session{CompositorSession::Sway};
    QString error;
    QVERIFY2(session.start(&error), qPrintable(error));
    NyroOnCompositor nyro(session, NyroOnCompositor::Wayland);
    if (!xwayland)
        nyro.setVariable(QStringLiteral("DISPLAY"), QString());
    QVERIFY(nyro.writeSettings(R"({"nyro.clipboard": true})"));
    QVERIFY2(nyro.start(&error), qPrintable(error));
    QCOMPARE(nyro.state()["window"].toObject()["platform"].toString(), QStringLiteral("wayland"));
    QVERIFY(settings(nyro)["clipboardSeesOtherPrograms"].toBool());
    QVERIFY(!settings(nyro)["clipboardNamesOwners"].toBool());
    QCOMPARE(clipboardItems(nyro), 0);

    QProcess other;
    if (xwayland) {
        // Copied by an X11 program while it has the keyboard (xclip stays behind to serve the copy until
        // the X server goes): sway hands it on to the Wayland clipboard.
        QVERIFY(session.focusOtherProgram(other));
        QCOMPARE(session.runX11(QStringLiteral("sh"), {"-c", "printf 'copied in X11' | xclip -selection clipboard"}), 0);
        QTRY_COMPARE_WITH_TIMEOUT(clipboardItems(nyro), 1, 10000);
    }
    // Copied by a Wayland program while no window of Nyro's, nor any X11 window, has the keyboard.
    QProcess wlCopy;
    wlCopy.setProcessEnvironment(wayland(session));
    wlCopy.start(QStringLiteral("wl-copy"), {QStringLiteral("--foreground"), QStringLiteral("copied in Wayland")});
    QVERIFY(wlCopy.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(clipboardItems(nyro), xwayland ? 2 : 1, 10000);
    // The same text again is one item still.
    QProcess again;
    QVERIFY(copy(session, again, {QStringLiteral("copied in Wayland")}));
    QTest::qWait(1500);
    QCOMPARE(clipboardItems(nyro), xwayland ? 2 : 1);
    QProcess newest;
    QVERIFY(copy(session, newest, {QStringLiteral("copied last")}));
    QTRY_COMPARE_WITH_TIMEOUT(clipboardItems(nyro), xwayland ? 3 : 2, 10000);

    // An older item put back through the panel is what the next program pastes.
    QVERIFY(session.movePointer(desktop));
    QCOMPARE(nyro.run({}), 0);
    QTRY_COMPARE_WITH_TIMEOUT(nyro.presentation(), QStringLiteral("expanded"), 10000);
    QTest::qWait(500);
    QVERIFY(session.click(clipboardTab));
    QTRY_COMPARE_WITH_TIMEOUT(nyro.state()["presentation"].toObject()["selectedTab"].toString(), QStringLiteral("Clipboard"), 10000);
    QTest::qWait(500);
    QVERIFY(session.screenshot(session.screenshots() + QStringLiteral("-layer-clipboard-%1.png").arg(xwayland ? "xwayland" : "native")));
    QCOMPARE(paste(session), QStringLiteral("copied last"));
    QVERIFY(session.click(firstRow + QPoint(0, 51)));
    QTRY_COMPARE_WITH_TIMEOUT(paste(session), QStringLiteral("copied in Wayland"), 10000);
    QCOMPARE(clipboardItems(nyro), xwayland ? 3 : 2);
    for (QProcess *p : {&wlCopy, &again, &newest, &other}) {
        p->kill();
        p->waitForFinished();
    }
}

void TestDesktopLayerClipboard::secretsAreNeverAskedFor_data()
{
    QTest::addColumn<QString>("mark");
    QTest::newRow("KDE's hint") << QStringLiteral("x-kde-passwordManagerHint=secret");
    QTest::newRow("concealed type") << QStringLiteral("application/x-nspasteboard-concealed-type=");
}

void TestDesktopLayerClipboard::secretsAreNeverAskedFor()
{
    QFETCH(QString, mark);
    CompositorSession session{CompositorSession::Sway};
    QString error;
    QVERIFY2(session.start(&error), qPrintable(error));
    NyroOnCompositor nyro(session, NyroOnCompositor::Wayland);
    QVERIFY(nyro.writeSettings(R"({"nyro.clipboard": true})"));
    QVERIFY2(nyro.start(&error), qPrintable(error));

    QProcess secret;
    QVERIFY(copy(session, secret, {QStringLiteral("hunter2"), mark}));
    QTest::qWait(1500);
    // The next copy is heard: the secret one was looked at and passed over, not missed.
    QProcess plain;
    QVERIFY(copy(session, plain, {QStringLiteral("not a secret")}));
    QTRY_COMPARE_WITH_TIMEOUT(clipboardItems(nyro), 1, 10000);
    secret.waitForFinished(5000);
    const QByteArray asked = secret.readAll();
    QVERIFY2(!asked.contains("asked text/") && !asked.contains("asked UTF8_STRING"), asked.constData());
    plain.kill();
    plain.waitForFinished();
}

QTEST_GUILESS_MAIN(TestDesktopLayerClipboard)
#include "tst_desktoplayerclipboard.moc"
