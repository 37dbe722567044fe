#include "CompositorSession.h"

#include <QJsonObject>
#include <QProcess>
#include <QTest>

// The clipboard history of the native panel on sway: a Wayland client is told of no copies it did not
// make, so Nyro hears them through XWayland, where X11 programs' copies and, mirrored by sway, Wayland
// programs' copies alike land. Without XWayland the Clipboard tab says that capture is not possible.
namespace {
// The Clipboard tab of the expanded panel on a 1512 × 982 screen.
// The Clipboard tab, third in the row, as a symbol after the chosen Music tab with its title.
constexpr QPoint clipboardTab{571, 89};
constexpr QPoint desktop{1200, 800};

int clipboardItems(NyroOnCompositor &nyro) { return nyro.state()["counts"].toObject()["clipboardItems"].toInt(); }
bool seesOthers(NyroOnCompositor &nyro) { return nyro.state()["settings"].toObject()["clipboardSeesOtherPrograms"].toBool(); }
} // namespace

class TestDesktopLayerClipboard : public QObject {
    Q_OBJECT
private slots:
    void copiesOfX11AndWaylandPrograms();
    void withoutXWaylandTheTabSaysSo();
};

void TestDesktopLayerClipboard::copiesOfX11AndWaylandPrograms()
{
    CompositorSession session{CompositorSession::Sway};
    QString error;
    QVERIFY2(session.start(&error), qPrintable(error));
    NyroOnCompositor nyro(session, NyroOnCompositor::Wayland);
    QVERIFY(nyro.writeSettings(R"({"nyro.clipboard": true})"));
    QVERIFY2(nyro.start(&error), qPrintable(error));
    QCOMPARE(nyro.state()["window"].toObject()["platform"].toString(), QStringLiteral("wayland"));
    QVERIFY(seesOthers(nyro));
    QCOMPARE(clipboardItems(nyro), 0);

    // Copied by an X11 program (xclip stays behind to serve the copy until the X server goes).
    QCOMPARE(session.runX11(QStringLiteral("sh"), {"-c", "printf 'copied in X11' | xclip -selection clipboard"}), 0);
    QTRY_COMPARE_WITH_TIMEOUT(clipboardItems(nyro), 1, 10000);

    // Copied by a Wayland program: sway lets X11 programs read it only while one of them has the keyboard.
    QProcess other;
    QVERIFY(session.focusOtherProgram(other));
    QProcess copy;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("WAYLAND_DISPLAY", session.waylandSocket());
    env.remove("DISPLAY");
    copy.setProcessEnvironment(env);
    copy.start(QStringLiteral("wl-copy"), {QStringLiteral("--foreground"), QStringLiteral("copied in Wayland")});
    QVERIFY(copy.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(clipboardItems(nyro), 2, 10000);
    copy.kill();
    copy.waitForFinished();
    other.kill();
    other.waitForFinished();
}

void TestDesktopLayerClipboard::withoutXWaylandTheTabSaysSo()
{
    CompositorSession session{CompositorSession::Sway};
    QString error;
    QVERIFY2(session.start(&error), qPrintable(error));
    NyroOnCompositor nyro(session, NyroOnCompositor::Wayland);
    nyro.setVariable(QStringLiteral("DISPLAY"), QString());
    QVERIFY(nyro.writeSettings(R"({"nyro.clipboard": true})"));
    QVERIFY2(nyro.start(&error), qPrintable(error));
    QCOMPARE(nyro.state()["window"].toObject()["platform"].toString(), QStringLiteral("wayland"));
    QVERIFY(!seesOthers(nyro));

    QVERIFY(session.movePointer(desktop));
    QCOMPARE(nyro.run({}), 0);
    QTRY_COMPARE_WITH_TIMEOUT(nyro.presentation(), QStringLiteral("expanded"), 10000);
    QTest::qWait(500);
    QVERIFY(session.click(clipboardTab));
    QTRY_COMPARE_WITH_TIMEOUT(nyro.state()["presentation"].toObject()["selectedTab"].toString(), QStringLiteral("Clipboard"), 10000);
    QTest::qWait(500);
    QVERIFY(session.screenshot(session.screenshots() + QStringLiteral("-layer-clipboard-without-xwayland.png")));
}

QTEST_GUILESS_MAIN(TestDesktopLayerClipboard)
#include "tst_desktoplayerclipboard.moc"
