/*
 * Checks what is in place once the application has started: the main menu, the tray menu, the
 * update settings, and the language of the menus and the state report. The main-menu and update
 * tests pass plain values to static functions and need no running application object. The tray
 * tests build a NyroTestPlatform, hand it to a NyroAppDelegate through
 * applicationDidFinishLaunching, and then reach the store, panel and menu through that delegate.
 * The chosen language acts on the whole process, so tests that change it set it back to English
 * before they end.
 */
#include "app/NyroAppDelegate.h"
#include "app/NyroStateReport.h"
#include "core/NyroLanguage.h"
#include "app/NyroUpdateSupport.h"
#include "core/NyroStore.h"
#include "NyroTestPlatform.h"
#include "panel/NyroPanel.h"
#include "panel/NyroWindowController.h"
#include "shell/NyroCollapsedView.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QLibraryInfo>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// is no test of its own but fills the table for the slot it is named after.
class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void mainMenuOnACleanStart();
    void existingEditMenuIsKept();
    void updateConfiguration_data();
    void updateConfiguration();
    void statusMenuItemsAndActions();
    void statusMenuFollowsTheLanguage();
    void stateReportSpeaksTheChosenLanguage();
};

void TestStartup::mainMenuOnACleanStart()
{
    // An empty optional stands for having no main menu at all. ensureEditMenu has to fill it, and
    // the dereferences below rely on that.
    std::optional<NyroMenu> menu;
    NyroMainMenu::ensureEditMenu(menu);
    QCOMPARE(menu->title, QStringLiteral("Main Menu"));
    QCOMPARE(menu->items.size(), 2);
    QCOMPARE(menu->items[0].submenu->title, QStringLiteral("Dalmerot Nyro"));
    QCOMPARE(menu->items[0].submenu->items[0].title, QStringLiteral("Quit Dalmerot Nyro"));
    QCOMPARE(menu->items[0].submenu->items[0].shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));

    const NyroMenu &edit = *menu->items[1].submenu;
    QStringList titles;
    // Separators become "-" so that one comparison covers both order and grouping. They also count
    // in the indexes used below: Redo is 1, Copy is 4 and Select All is 6.
    for (const NyroMenuItem &item : edit.items)
        titles << (item.separator ? QStringLiteral("-") : item.title);
    QCOMPARE(titles, QStringList({"Undo", "Redo", "-", "Cut", "Copy", "Paste", "Select All"}));
    QCOMPARE(edit.items[1].shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
    QCOMPARE(edit.items[6].shortcut(), QKeySequence(QStringLiteral("Ctrl+A")));
    QCOMPARE(edit.items[4].action, QStringLiteral("copy:"));
}

void TestStartup::existingEditMenuIsKept()
{
    // This Edit menu has no items, so its mere presence must be enough to keep a second one from
    // being added.
    auto edit = std::make_shared<NyroMenu>(NyroMenu{QStringLiteral("Edit"), {}});
    std::optional<NyroMenu> menu =
        NyroMenu{QStringLiteral("Main Menu"), {NyroMenuItem{QStringLiteral("Edit"), {}, {}, Qt::ControlModifier, false, edit}}};
    NyroMainMenu::ensureEditMenu(menu);
    QCOMPARE(menu->items.size(), 1);

    // A menu that has items but no Edit menu gains only the Edit menu.
    auto file = std::make_shared<NyroMenu>(NyroMenu{QStringLiteral("File"), {}});
    std::optional<NyroMenu> other =
        NyroMenu{QStringLiteral("Main Menu"), {NyroMenuItem{QStringLiteral("File"), {}, {}, Qt::ControlModifier, false, file}}};
    NyroMainMenu::ensureEditMenu(other);
    // File stays at index 0 and Edit comes after it. No application menu with a Quit item is put
    // in, unlike on the clean start, where the whole bar is built.
    QCOMPARE(other->items.size(), 2);
    QCOMPARE(other->items[1].submenu->title, QStringLiteral("Edit"));
}

void TestStartup::updateConfiguration_data()
{
    // 31, 32 and 33 bytes all encode to 44 Base64 characters, so the length of the text cannot
    // tell the keys apart. The check has to count the decoded bytes.
    const QString key32 = QString::fromLatin1(QByteArray(32, 'k').toBase64());
    QTest::addColumn<QString>("feed");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("configured");
    QTest::newRow("valid") << "https://updates.example.org/appcast.xml" << key32 << true;
    QTest::newRow("upper-case scheme") << "HTTPS://updates.example.org/a" << key32 << true;
    QTest::newRow("no feed") << "" << key32 << false;
    QTest::newRow("http") << "http://updates.example.org/a" << key32 << false;
    QTest::newRow("empty host") << "https:///appcast.xml" << key32 << false;
    QTest::newRow("user name") << "https://ana@updates.example.org/a" << key32 << false;
    // The user name is empty here and a password is given, so a check that looks at the user name
    // alone would let this address through.
    QTest::newRow("password") << "https://:secret@updates.example.org/a" << key32 << false;
    QTest::newRow("not a URL") << "https://exa mple.org/a" << key32 << false;
    QTest::newRow("no key") << "https://updates.example.org/a" << "" << false;
    QTest::newRow("31-byte key") << "https://updates.example.org/a" << QString::fromLatin1(QByteArray(31, 'k').toBase64()) << false;
    QTest::newRow("33-byte key") << "https://updates.example.org/a" << QString::fromLatin1(QByteArray(33, 'k').toBase64()) << false;
    // Four characters is a proper Base64 length, so what is wrong here is the characters
    // themselves.
    QTest::newRow("key not Base64") << "https://updates.example.org/a" << "!!!!" << false;
}

void TestStartup::updateConfiguration()
{
    QFETCH(QString, feed);
    QFETCH(QString, key);
    QFETCH(bool, configured);
    // The last two fields are derived from the texts: the "no feed" row passes an empty feed
    // together with false, the "valid" row passes true for both.
    QCOMPARE(NyroUpdateSupport::isConfigured({feed, key, !feed.isEmpty(), !key.isEmpty()}), configured);
}

void TestStartup::statusMenuItemsAndActions()
{
    // Declared before the delegate so that it is destroyed after it. The delegate runs on the
    // platform that env hands out.
    NyroTestPlatform env;
    NyroAppDelegate delegate;
    delegate.applicationDidFinishLaunching(env.platform());
    QVERIFY(delegate.store());
    QVERIFY(delegate.windowController());
    QVERIFY(!delegate.updaterController()); // nothing configured in this build
    // Without an updater the store has no function for starting a check. The menu matches this by
    // showing its item at index 2 disabled rather than leaving it out.
    QVERIFY(!delegate.store()->checkForUpdates);
    QCOMPARE(delegate.mainMenu()->items.size(), 2);
    // The panel carries the editing keys as actions of its own, in the order of the Edit menu
    // without the separator.
    QStringList panelShortcuts;
    for (const QAction *action : delegate.windowController()->panel()->actions())
        panelShortcuts << action->shortcut().toString();
    QCOMPARE(panelShortcuts, QStringList({"Ctrl+Z", "Ctrl+Shift+Z", "Ctrl+X", "Ctrl+C", "Ctrl+V", "Ctrl+A"}));

    // This list holds pointers to the menu's own actions. They are triggered further down, after
    // the menu has been shown and hidden twice.
    const QList<QAction *> actions = delegate.statusMenu()->actions();
    QCOMPARE(actions.size(), 5);
    QCOMPARE(actions[0]->text(), QStringLiteral("Open NYRO"));
    QCOMPARE(actions[1]->text(), QStringLiteral("Settings…"));
    QCOMPARE(actions[2]->text(), QStringLiteral("Check for Updates…"));
    QVERIFY(!actions[2]->isEnabled());
    QVERIFY(actions[3]->isSeparator());
    QCOMPARE(actions[4]->text(), QStringLiteral("Quit Dalmerot Nyro"));
    // The keys stay, but no hint is drawn beside the items.
    QCOMPARE(actions[1]->shortcut(), QKeySequence(QStringLiteral("Ctrl+,")));
    for (const QAction *action : actions)
        QVERIFY(!action->isShortcutVisibleInContextMenu());
    QCOMPARE(delegate.statusItem()->contextMenu(), delegate.statusMenu());
    // A left click opens the menu too, not only a right click.
    emit delegate.statusItem()->activated(QSystemTrayIcon::Trigger);
    // Opening may wait for the event loop, so this polls instead of checking once. The menu is
    // then hidden, or the right-click check below would pass on a menu left open from here.
    QTRY_VERIFY(delegate.statusMenu()->isVisible());
    delegate.statusMenu()->hide();

    // The panel offers the same menu on a right click that no control of it claims (the collapsed notch).
    NyroPanel *panel = delegate.windowController()->panel();
    auto *notch = panel->findChild<NyroCollapsedView *>();
    QVERIFY(notch);
    // The event carries the same point in the notch's own coordinates and in global ones. It is
    // sent through QApplication because that passes an ignored context menu event on to the parent
    // widgets, which is how it can get from the notch to the panel.
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(10, 10), notch->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(notch, &rightClick);
    QTRY_VERIFY(delegate.statusMenu()->isVisible());
    delegate.statusMenu()->hide();

    // "Open NYRO" opens, and chosen again leaves the panel open.
    actions[0]->trigger();
    QVERIFY(delegate.store()->expanded());
    actions[0]->trigger();
    QVERIFY(delegate.store()->expanded());
    QVERIFY(delegate.windowController()->heldOpen());
    // The panel is already open at this point, so what is checked is that Settings switches the
    // tab without closing it.
    actions[1]->trigger();
    QVERIFY(delegate.store()->expanded());
    QCOMPARE(delegate.store()->selectedTab(), NyroTab::settings);
}

void TestStartup::statusMenuFollowsTheLanguage()
{
    NyroTestPlatform env;
    NyroAppDelegate delegate;
    delegate.applicationDidFinishLaunching(env.platform());
    delegate.store()->setLanguageSelection(QStringLiteral("da"));
    // The actions are fetched again after the switch instead of being kept from before it, so the
    // test does not depend on whether the menu changes its texts or is rebuilt.
    QCOMPARE(delegate.statusMenu()->actions().at(4)->text(), QStringLiteral("Afslut Dalmerot Nyro"));
    // Qt's own texts (here a text field's context menu) follow, where Qt has the language.
    if (QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_da.qm")))
        QCOMPARE(QCoreApplication::translate("QLineEdit", "&Paste"), QStringLiteral("&Sæt ind"));
    // Switching back must also take Qt's Danish texts out again, or the source text "&Paste" would
    // not come back. It leaves English in force for the tests that follow.
    delegate.store()->setLanguageSelection(QStringLiteral("en"));
    QCOMPARE(delegate.statusMenu()->actions().at(0)->text(), QStringLiteral("Open NYRO"));
    QCOMPARE(QCoreApplication::translate("QLineEdit", "&Paste"), QStringLiteral("&Paste"));
}

void TestStartup::stateReportSpeaksTheChosenLanguage()
{
    // With nothing playing, the stand-in title reads as the panel shows it; the hint on the artist
    // line is no artist.
    NyroTestPlatform env;
    NyroStore store(env.platform());
    store.setLanguageSelection(QStringLiteral("es"));
    const QJsonObject media = NyroStateReport::json(store)[QStringLiteral("media")].toObject();
    QCOMPARE(media[QStringLiteral("hasTrack")].toBool(), false);
    // The expected title is looked up with an explicit language code, so the check holds whatever
    // the Spanish wording is.
    QCOMPARE(media[QStringLiteral("title")].toString(), NyroLanguage::text(QStringLiteral("Nothing playing"), QStringLiteral("es")));
    // An empty text and an absent key both read as an empty string here, so either passes.
    QCOMPARE(media[QStringLiteral("artist")].toString(), QString());
    store.setLanguageSelection(QStringLiteral("en"));
}

// The menus and the panel are widgets and need a QApplication, which this macro creates when the
// test is built with Qt Widgets.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
