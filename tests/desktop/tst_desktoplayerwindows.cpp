#include "CompositorSession.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QTest>

// Nyro's other windows while its panel is a layer surface of sway: the file chooser of "Add files" opens
// as an ordinary window over the panel, takes the keyboard, and what it picks lands on the shelf.
namespace {
// Places on a 1512 × 982 screen, as the expanded panel lays them out there.
// The Shelf tab, second in the row, as a symbol beside the chosen Music tab with its title.
constexpr QPoint shelfTab{529, 89};
constexpr QPoint addFiles{1016, 151};
constexpr QPoint desktop{1200, 800};

QJsonObject window(NyroOnCompositor &nyro) { return nyro.state()[QStringLiteral("window")].toObject(); }
} // namespace

class TestDesktopLayerWindows : public QObject {
    Q_OBJECT
private slots:
    void fileChooserAddsToTheShelf();
};

void TestDesktopLayerWindows::fileChooserAddsToTheShelf()
{
    CompositorSession session{CompositorSession::Sway};
    QString error;
    QVERIFY2(session.start(&error), qPrintable(error));
    NyroOnCompositor nyro(session, NyroOnCompositor::Wayland);
    QVERIFY2(nyro.start(&error), qPrintable(error));
    QCOMPARE(window(nyro)[QStringLiteral("platform")].toString(), QStringLiteral("wayland"));
    const QString shots = session.screenshots() + QStringLiteral("-layer-windows");
    const QString picked = QDir(nyro.environment().value(QStringLiteral("HOME"))).filePath(QStringLiteral("picked.txt"));
    QFile file(picked);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("picked") == 6);
    file.close();

    QVERIFY(session.movePointer(desktop));
    QCOMPARE(nyro.run({}), 0);
    QTRY_COMPARE_WITH_TIMEOUT(nyro.presentation(), QStringLiteral("expanded"), 10000);
    QTest::qWait(500);
    QVERIFY(session.click(shelfTab));
    QTRY_COMPARE_WITH_TIMEOUT(nyro.state()["presentation"].toObject()["selectedTab"].toString(), QStringLiteral("Shelf"), 10000);
    QTest::qWait(500);
    QVERIFY(session.screenshot(shots + "-shelf.png"));
    QVERIFY(session.click(addFiles));
    // The chooser maps and has the keyboard, which the panel gave up; the panel closes rather than stand
    // over it. A typed path and Enter pick the file.
    QTRY_COMPARE_WITH_TIMEOUT(window(nyro)[QStringLiteral("keyboardWindow")].toString(), QStringLiteral("QFileDialog"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(nyro.presentation(), QStringLiteral("collapsed"), 10000);
    QTest::qWait(800);
    QVERIFY(session.screenshot(shots + "-chooser.png"));
    QVERIFY(session.type(picked));
    QVERIFY(session.key(QStringLiteral("Return")));
    QTRY_COMPARE_WITH_TIMEOUT(nyro.state()["counts"].toObject()["files"].toInt(), 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(window(nyro)[QStringLiteral("keyboardWindow")].toString() != QStringLiteral("QFileDialog"), 10000);
    QTest::qWait(500);
    QVERIFY(session.screenshot(shots + "-picked.png"));
}

QTEST_GUILESS_MAIN(TestDesktopLayerWindows)
#include "tst_desktoplayerwindows.moc"
