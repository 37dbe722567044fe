#include "CompositorSession.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>

// On top and clickable, through the real program on real compositors: a window of another program that
// maps while the panel is open does not take the clicks meant for the panel's controls; the transparent
// round corners let clicks through to what lies beneath.
namespace {
// Places on a 1512 × 982 screen, as the expanded panel lays them out there.
// The Shelf tab, second in the row, as a symbol beside the chosen Music tab with its title.
constexpr QPoint shelfTab{529, 89};
constexpr QPoint insidePanel{756, 300};
constexpr QPoint roundCorner{416, 433}; // the expanded panel spans x 414…1097, y 0…434

QString windowId(CompositorSession &session, const QString &name)
{
    QByteArray out;
    session.runX11("xwininfo", {"-name", name}, &out);
    const auto match = QRegularExpression(QStringLiteral("Window id: (0x[0-9a-f]+)")).match(QString::fromLatin1(out));
    return match.hasMatch() ? QString::number(match.captured(1).toUInt(nullptr, 16)) : QString();
}

// The top-level X11 window in which the X server finds the pointer (0: none).
QString windowUnderPointer(CompositorSession &session)
{
    const QProcessEnvironment env = session.x11Environment();
    qputenv("XAUTHORITY", env.value("XAUTHORITY").toLocal8Bit());
    xcb_connection_t *connection = xcb_connect(env.value("DISPLAY").toLocal8Bit().constData(), nullptr);
    QString child;
    if (!xcb_connection_has_error(connection)) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        if (auto *reply = xcb_query_pointer_reply(connection, xcb_query_pointer(connection, root), nullptr)) {
            child = QString::number(reply->child);
            std::free(reply);
        }
    }
    xcb_disconnect(connection);
    return child;
}
} // namespace

class TestDesktopStacking : public QObject {
    Q_OBJECT
private slots:
    void openPanelStaysOnTopAndLetsCornersThrough_data();
    void openPanelStaysOnTopAndLetsCornersThrough();
};

void TestDesktopStacking::openPanelStaysOnTopAndLetsCornersThrough_data()
{
    CompositorSession::addKindRows();
}

void TestDesktopStacking::openPanelStaysOnTopAndLetsCornersThrough()
{
    QFETCH(int, kind);
    CompositorSession session{CompositorSession::Kind(kind)};
    QString error;
    QVERIFY2(session.start(&error), qPrintable(error));
    QCOMPARE(session.xScreen().size(), QSize(1512, 982));
    NyroOnCompositor nyro(session);
    QVERIFY2(nyro.start(&error), qPrintable(error));
    // Asked for on sway; on mutter, which offers no layer surfaces, chosen by Nyro itself.
    QCOMPARE(nyro.state()["window"].toObject()["path"].toString(), QStringLiteral("XWayland"));
    const QString shots = session.screenshots();

    QVERIFY(session.movePointer(insidePanel));
    QCOMPARE(nyro.run({}), 0);
    QTRY_COMPARE_WITH_TIMEOUT(nyro.presentation(), QStringLiteral("expanded"), 10000);
    const QString panel = windowId(session, "Dalmerot Nyro");
    QVERIFY(!panel.isEmpty());

    // Another program maps a window over the whole top of the screen (sway tiles it over everything).
    QProcess other;
    other.setProcessEnvironment(session.x11Environment());
    other.start("xmessage", {"-geometry", "1400x700+50+0", "-title", "other program", "Another program"});
    QVERIFY(other.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(!windowId(session, "other program").isEmpty(), 10000);
    QTest::qWait(1000);
    QVERIFY(session.screenshot(shots + "-above-other-window.png"));

    QVERIFY(session.movePointer(insidePanel, 3));
    QTRY_COMPARE_WITH_TIMEOUT(windowUnderPointer(session), panel, 10000);
    QVERIFY(session.click(shelfTab));
    QTRY_COMPARE_WITH_TIMEOUT(nyro.state()["presentation"].toObject()["selectedTab"].toString(), QStringLiteral("Shelf"), 10000);

    // The transparent corner is not the panel's.
    QVERIFY(session.movePointer(roundCorner, 3));
    QTRY_VERIFY_WITH_TIMEOUT(windowUnderPointer(session) != panel, 10000);
    QVERIFY(session.movePointer(roundCorner + QPoint(30, -30), 2));
    QTRY_COMPARE_WITH_TIMEOUT(windowUnderPointer(session), panel, 10000);

    other.kill();
    other.waitForFinished();
}

QTEST_GUILESS_MAIN(TestDesktopStacking)
#include "tst_desktopstacking.moc"
