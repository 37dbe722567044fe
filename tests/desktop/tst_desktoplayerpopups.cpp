#include "CompositorSession.h"
#include "core/NyroStore.h"
#include "platform/linux/config/NyroJsonDefaults.h"

#include <QImage>
#include <QJsonObject>
#include <QTest>

// The panel's own menus and drop-down lists when it is a layer surface of sway: they open over the panel
// where they belong, pick, and close on a click beside them, on Escape and on a click elsewhere.
namespace {
// Places on a 1512 × 982 screen, as the panel lays them out there.
constexpr QPoint notch{756, 5};
constexpr QPoint desktop{1200, 800};
// The menu opens with its top-left corner at the pointer; its second item is "Settings…".
constexpr QPoint menuAt{700, 60};
constexpr QPoint settingsItem{60, 37};
constexpr QPoint besideTheMenuInPreview{400, 155};
// On the Settings tab of the expanded panel.
constexpr QPoint appearancePicker{975, 215};
constexpr QPoint appearanceDarkRow{920, 260};
constexpr QPoint menuInSettings{600, 300};
constexpr QPoint besideTheMenu{500, 150};
constexpr QPoint languagePicker{975, 271};
constexpr QPoint languageRowBelow{920, 524};

QJsonObject window(NyroOnCompositor &nyro) { return nyro.state()[QStringLiteral("window")].toObject(); }

int changedPixels(const QImage &before, const QImage &after)
{
    int changed = 0;
    for (int y = 0; y < qMin(before.height(), after.height()); ++y) {
        for (int x = 0; x < qMin(before.width(), after.width()); ++x)
            changed += before.pixel(x, y) != after.pixel(x, y);
    }
    return changed;
}
} // namespace

class TestDesktopLayerPopups : public QObject {
    Q_OBJECT
private slots:
    void menusAndPickersOfThePanel();
    void menuOnTheCollapsedNotch();
};

void TestDesktopLayerPopups::menusAndPickersOfThePanel()
{
    CompositorSession session{CompositorSession::Sway};
    QString error;
    QVERIFY2(session.start(&error), qPrintable(error));
    NyroOnCompositor nyro(session, NyroOnCompositor::Wayland);
    QVERIFY2(nyro.start(&error), qPrintable(error));
    const QString shots = session.screenshots() + QStringLiteral("-layer-popups");
    QCOMPARE(window(nyro)[QStringLiteral("platform")].toString(), QStringLiteral("wayland"));
    const auto popup = [&nyro] { return window(nyro)[QStringLiteral("popup")].toString(); };

    // Opened by hover, without the keyboard: a right click there shows the application's menu at the
    // pointer, drawn over the panel, and its "Settings…" opens the panel on the Settings tab.
    QVERIFY(session.movePointer(desktop));
    QVERIFY(session.movePointer(notch, 6));
    QTRY_COMPARE_WITH_TIMEOUT(nyro.presentation(), QStringLiteral("preview"), 10000);
    QTest::qWait(500);
    QVERIFY(session.screenshot(shots + "-before.png"));
    QVERIFY(session.click(menuAt, Qt::RightButton));
    QTRY_COMPARE_WITH_TIMEOUT(popup(), QStringLiteral("QMenu"), 10000);
    QTest::qWait(500);
    QVERIFY(session.screenshot(shots + "-menu.png"));
    // Drawn there and only there: not as a window of its own that the compositor places or tiles.
    const QImage before(shots + "-before.png"), shown(shots + "-menu.png");
    const QRect menu(menuAt, QSize(200, 90));
    const int changed = changedPixels(before.copy(menu), shown.copy(menu));
    QVERIFY2(changed > menu.width() * menu.height() / 2, qPrintable(QStringLiteral("the menu is not drawn: %1 pixels changed").arg(changed)));
    const QRect belowTheMenu(menuAt + QPoint(0, 130), QSize(200, 40));
    QCOMPARE(changedPixels(before.copy(belowTheMenu), shown.copy(belowTheMenu)), 0);
    QCOMPARE(nyro.presentation(), QStringLiteral("preview"));
    // Closed by a click beside it in the panel, it leaves the panel open; closed by a click out on the
    // desktop, the panel closes too, as the pointer is no longer over it.
    QVERIFY(session.click(besideTheMenuInPreview));
    QTRY_COMPARE_WITH_TIMEOUT(popup(), QString(), 10000);
    QTest::qWait(1000);
    QCOMPARE(nyro.presentation(), QStringLiteral("preview"));
    QVERIFY(session.click(menuAt, Qt::RightButton));
    QTRY_COMPARE_WITH_TIMEOUT(popup(), QStringLiteral("QMenu"), 10000);
    QVERIFY(session.click(desktop));
    QTRY_COMPARE_WITH_TIMEOUT(popup(), QString(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(nyro.presentation(), QStringLiteral("collapsed"), 10000);
    QVERIFY(session.movePointer(notch, 6));
    QTRY_COMPARE_WITH_TIMEOUT(nyro.presentation(), QStringLiteral("preview"), 10000);
    QTest::qWait(500);
    QVERIFY(session.click(menuAt, Qt::RightButton));
    QTRY_COMPARE_WITH_TIMEOUT(popup(), QStringLiteral("QMenu"), 10000);
    QVERIFY(session.click(menuAt + settingsItem));
    QTRY_COMPARE_WITH_TIMEOUT(nyro.state()["presentation"].toObject()["selectedTab"].toString(), QStringLiteral("Settings"), 10000);
    QCOMPARE(popup(), QString());
    QTRY_COMPARE_WITH_TIMEOUT(nyro.presentation(), QStringLiteral("expanded"), 10000);

    // The appearance picker opens its list over the panel, and a click on a row picks it and saves it.
    QTest::qWait(800);
    QVERIFY(session.click(appearancePicker));
    QTRY_COMPARE_WITH_TIMEOUT(popup(), QStringLiteral("QComboBoxPrivateContainer"), 10000);
    QTest::qWait(500);
    QVERIFY(session.screenshot(shots + "-picker.png"));
    QVERIFY(session.click(appearanceDarkRow));
    QTRY_COMPARE_WITH_TIMEOUT(nyro.state()["settings"].toObject()["appearance"].toString(), QStringLiteral("Dark"), 10000);
    QCOMPARE(popup(), QString());
    QTRY_COMPARE_WITH_TIMEOUT(NyroJsonDefaults(nyro.settingsPath()).string(NyroStore::appearanceKey), QStringLiteral("Dark"), 10000);

    // A click beside the menu closes it and runs nothing; the panel stays as it was.
    QVERIFY(session.click(menuInSettings, Qt::RightButton));
    QTRY_COMPARE_WITH_TIMEOUT(popup(), QStringLiteral("QMenu"), 10000);
    QTest::qWait(500);
    QVERIFY(session.screenshot(shots + "-menu-dark.png"));
    QVERIFY(session.click(besideTheMenu));
    QTRY_COMPARE_WITH_TIMEOUT(popup(), QString(), 10000);
    QCOMPARE(nyro.presentation(), QStringLiteral("expanded"));
    QCOMPARE(nyro.state()["presentation"].toObject()["selectedTab"].toString(), QStringLiteral("Settings"));
    // With the panel holding the keyboard, Escape closes the menu alone, though its keys come through
    // the panel's window.
    QVERIFY(session.click(menuInSettings, Qt::RightButton));
    QTRY_COMPARE_WITH_TIMEOUT(popup(), QStringLiteral("QMenu"), 10000);
    QVERIFY(session.key("Escape"));
    QTRY_COMPARE_WITH_TIMEOUT(popup(), QString(), 10000);
    QTest::qWait(500);
    QCOMPARE(nyro.presentation(), QStringLiteral("expanded"));
    // A click out on the desktop ends the menu's grab: the compositor dismisses it, and Qt closes it.
    QVERIFY(session.click(menuInSettings, Qt::RightButton));
    QTRY_COMPARE_WITH_TIMEOUT(popup(), QStringLiteral("QMenu"), 10000);
    QVERIFY(session.click(desktop));
    QTRY_COMPARE_WITH_TIMEOUT(popup(), QString(), 10000);

    // A row of a list that hangs below the panel's edge is picked like any other, and the panel stays open.
    QCOMPARE(nyro.presentation(), QStringLiteral("expanded"));
    QVERIFY(session.click(languagePicker));
    QTRY_COMPARE_WITH_TIMEOUT(popup(), QStringLiteral("QComboBoxPrivateContainer"), 10000);
    QTest::qWait(500);
    QVERIFY(session.screenshot(shots + "-languages.png"));
    const int bottom = window(nyro)[QStringLiteral("height")].toInt();
    QVERIFY2(languageRowBelow.y() > bottom, "the row is inside the panel");
    QVERIFY(session.click(languageRowBelow));
    QTRY_COMPARE_WITH_TIMEOUT(popup(), QString(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(NyroJsonDefaults(nyro.settingsPath()).string(NyroStore::languageKey).value_or(QString()) != QString(), 10000);
    QTest::qWait(1500);
    QCOMPARE(nyro.presentation(), QStringLiteral("expanded"));
    // Once the pointer has been over the panel again, leaving closes it as usual.
    QVERIFY(session.movePointer(QPoint(756, bottom - 40), 4));
    QTest::qWait(500);
    QVERIFY(session.movePointer(desktop, 6));
    QTRY_COMPARE_WITH_TIMEOUT(nyro.presentation(), QStringLiteral("collapsed"), 10000);
}

// A right click on the notch as soon as the pointer gets there: the menu opens at the pointer and the notch
// stays collapsed under it, rather than growing into the preview and carrying the menu away.
void TestDesktopLayerPopups::menuOnTheCollapsedNotch()
{
    CompositorSession session{CompositorSession::Sway};
    QString error;
    QVERIFY2(session.start(&error), qPrintable(error));
    NyroOnCompositor nyro(session, NyroOnCompositor::Wayland);
    QVERIFY2(nyro.start(&error), qPrintable(error));
    const QString shots = session.screenshots() + QStringLiteral("-layer-popups-notch");
    const auto popup = [&nyro] { return window(nyro)[QStringLiteral("popup")].toString(); };
    QVERIFY(session.movePointer(desktop));
    QTRY_COMPARE_WITH_TIMEOUT(window(nyro)[QStringLiteral("shown")].toBool(), true, 10000);

    QVERIFY(session.movePointer(notch + QPoint(0, 40), 3));
    QVERIFY(session.click(notch + QPoint(0, 20), Qt::RightButton));
    QTRY_COMPARE_WITH_TIMEOUT(popup(), QStringLiteral("QMenu"), 10000);
    QTest::qWait(1000);
    QCOMPARE(nyro.presentation(), QStringLiteral("collapsed"));
    QVERIFY(session.screenshot(shots + ".png"));
    const QImage shown(shots + ".png");
    // The menu hangs from the pointer, over what is otherwise the bare desktop.
    const QColor bare = shown.pixelColor(desktop + QPoint(0, -400));
    QVERIFY2(shown.pixelColor(notch + QPoint(60, 60)) != bare, "no menu at the pointer");
    QCOMPARE(shown.pixelColor(notch + QPoint(-120, 60)), bare);

    // Closed, the notch goes on as before: the pointer moving away leaves it collapsed.
    QVERIFY(session.click(desktop));
    QTRY_COMPARE_WITH_TIMEOUT(popup(), QString(), 10000);
    QTest::qWait(1000);
    QCOMPARE(nyro.presentation(), QStringLiteral("collapsed"));
    QVERIFY(session.movePointer(notch, 6));
    QTRY_COMPARE_WITH_TIMEOUT(nyro.presentation(), QStringLiteral("preview"), 10000);
    QVERIFY(session.movePointer(desktop, 6));
    QTRY_COMPARE_WITH_TIMEOUT(nyro.presentation(), QStringLiteral("collapsed"), 10000);
}

QTEST_GUILESS_MAIN(TestDesktopLayerPopups)
#include "tst_desktoplayerpopups.moc"
