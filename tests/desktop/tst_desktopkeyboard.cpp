#include "CompositorSession.h"
#include "core/NyroStore.h"
#include "platform/linux/config/NyroJsonDefaults.h"

#include <QProcess>
#include <QTest>

// Where the person types, through the real program on real compositors: a click into the note gives the
// panel the keyboard; Escape closes the panel and hands the keyboard back to the program that had it;
// running `nyro` again opens the panel with the keyboard.
namespace {
// Places on a 1512 × 982 screen, as the panel lays them out there.
constexpr QPoint notch{756, 5};
constexpr QPoint previewNotesLink{598, 128};
constexpr QPoint noteEditor{756, 286};
} // namespace

class TestDesktopKeyboard : public QObject {
    Q_OBJECT
private slots:
    void typingGoesWhereThePersonClicked_data();
    void typingGoesWhereThePersonClicked();
};

void TestDesktopKeyboard::typingGoesWhereThePersonClicked_data()
{
    CompositorSession::addKindRows();
}

void TestDesktopKeyboard::typingGoesWhereThePersonClicked()
{
    QFETCH(int, kind);
    CompositorSession session{CompositorSession::Kind(kind)};
    QString error;
    QVERIFY2(session.start(&error), qPrintable(error));
    QCOMPARE(session.xScreen().size(), QSize(1512, 982));
    NyroOnCompositor nyro(session);
    QVERIFY2(nyro.start(&error), qPrintable(error));
    const QString shots = session.screenshots();

    // Another program has the keyboard.
    QProcess other;
    QVERIFY(session.focusOtherProgram(other));

    // Into the note through the preview, with a click into the editor.
    QVERIFY(nyro.clickIntoNote(notch, previewNotesLink, noteEditor));
    QTest::qWait(300);
    const QString typed = QStringLiteral("typed on ") + CompositorSession::name(session.kind());
    QVERIFY(session.type(typed));
    QTest::qWait(500);
    QVERIFY(session.screenshot(shots + "-typed-note.png"));
    QTRY_COMPARE_WITH_TIMEOUT(NyroJsonDefaults(nyro.settingsPath()).string(NyroStore::noteKey), typed, 10000);

    // Escape closes the panel, and the other program has the keyboard again.
    QVERIFY(session.key("Escape"));
    QTRY_COMPARE_WITH_TIMEOUT(nyro.presentation(), QStringLiteral("collapsed"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(session.focusedX11WindowName(), QStringLiteral("other program"), 10000);

    // Running nyro again opens the panel with the keyboard.
    QVERIFY(session.movePointer(QPoint(290, 800), 4));
    QCOMPARE(nyro.run({}), 0);
    QTRY_COMPARE_WITH_TIMEOUT(nyro.presentation(), QStringLiteral("expanded"), 10000);
    QTest::qWait(500);
    QVERIFY(session.key("Escape")); // only the panel holding the keyboard sees it
    QTRY_COMPARE_WITH_TIMEOUT(nyro.presentation(), QStringLiteral("collapsed"), 10000);

    other.kill();
    other.waitForFinished();
}

QTEST_GUILESS_MAIN(TestDesktopKeyboard)
#include "tst_desktopkeyboard.moc"
