#include "CompositorSession.h"

#include <QJsonObject>
#include <QProcess>
#include <QTest>

// The keyboard of the native panel opened on purpose, on sway and KWin: a click into another window gives
// that window the keys at once, and the panel, no longer held open, closes as it does on X11.
namespace {
constexpr QPoint otherProgram{290, 800};

QJsonObject window(NyroOnCompositor &nyro) { return nyro.state()[QStringLiteral("window")].toObject(); }
} // namespace

class TestDesktopLayerKeyboard : public QObject {
    Q_OBJECT
private slots:
    void aClickElsewhereTakesTheKeys_data();
    void aClickElsewhereTakesTheKeys();
};

void TestDesktopLayerKeyboard::aClickElsewhereTakesTheKeys_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("sway") << int(CompositorSession::Sway);
    QTest::newRow("kwin") << int(CompositorSession::KWin);
}

void TestDesktopLayerKeyboard::aClickElsewhereTakesTheKeys()
{
    QFETCH(int, kind);
    CompositorSession session{CompositorSession::Kind(kind)};
    QString error;
    QVERIFY2(session.start(&error), qPrintable(error));
    NyroOnCompositor nyro(session, NyroOnCompositor::Wayland);
    QVERIFY2(nyro.start(&error), qPrintable(error));
    QCOMPARE(window(nyro)[QStringLiteral("platform")].toString(), QStringLiteral("wayland"));
    QProcess other;
    QVERIFY(session.focusOtherProgram(other));

    for (int round = 0; round < 2; ++round) {
        QCOMPARE(nyro.run({}), 0);
        QTRY_COMPARE_WITH_TIMEOUT(nyro.presentation(), QStringLiteral("expanded"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(window(nyro)[QStringLiteral("keyboard")].toBool(), true, 10000);
        QTest::qWait(800);
        QVERIFY(session.click(otherProgram));
        QTRY_COMPARE_WITH_TIMEOUT(window(nyro)[QStringLiteral("keyboard")].toBool(), false, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(session.focusedX11WindowName(), QStringLiteral("other program"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(nyro.presentation(), QStringLiteral("collapsed"), 10000);
    }
    other.kill();
    other.waitForFinished();
}

QTEST_GUILESS_MAIN(TestDesktopLayerKeyboard)
#include "tst_desktoplayerkeyboard.moc"
