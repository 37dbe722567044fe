/*
 * Runs the settings panel against a real NyroStore on a test platform and checks both directions:
 * a control the user operates must change the store, and a change in the store must show in the
 * controls. Most tests build a SettingsRig, act on a control found by its object name, then call
 * reopen() to prove that the value came back from the saved settings and not from memory. The
 * language test builds a whole root view instead, because the change has to travel from there down
 * to the panel.
 */
#include "core/NyroLanguage.h"
#include "core/NyroStore.h"
#include "FakeScreens.h"
#include "NyroTestPlatform.h"
#include "platform/linux/desktop/NyroCompanionShortcuts.h"
#include "RecordingWorkspace.h"
#include "settings/NyroSettingsView.h"
#include "shell/NyroExpandedView.h"
#include "shell/NyroRootView.h"
#include "shell/NyroTabContentHost.h"
#include "ui/NyroPalette.h"
#include "ui/NyroSectionHeading.h"
#include "ui/NyroSwitch.h"
#include "ui/NyroTextLabel.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

namespace {
// The Settings tab on a private settings file; reopen() starts a new run of the program on that file.
struct SettingsRig {
    // Members are destroyed in reverse order, so the view goes first, then the store it points to,
    // then the test doubles and the environment. Keep this order when adding a member.
    NyroTestPlatform env;
    // The workspace and the screens belong to the rig and not to one run: reopen() hands the same
    // objects to the next store, so a monitor list set before it is still in force afterwards.
    std::shared_ptr<RecordingWorkspace> workspace = std::make_shared<RecordingWorkspace>();
    std::shared_ptr<FakeScreens> screens = std::make_shared<FakeScreens>();
    std::unique_ptr<NyroStore> store;
    std::unique_ptr<NyroSettingsView> view;

    SettingsRig() { open(); }

    void open()
    {
        NyroPlatform platform = env.platform();
        platform.workspace = workspace;
        platform.screens = screens;
        platform.shortcuts = std::make_shared<NyroCompanionShortcuts>();
        store = std::make_unique<NyroStore>(platform);
        // Stopped so that the periodic work cannot fire in the middle of a test that runs the
        // event loop.
        store->routineTimer()->stop();
        view = std::make_unique<NyroSettingsView>(store.get());
        view->setPalette(NyroPalette::qtPalette(false));
        view->resize(640, 360);
        // Shown because isVisible() is true for a child only when its ancestors are shown too, and
        // several tests ask for it.
        view->show();
    }

    void reopen()
    {
        // Both are torn down before open(). Assigning there would build the new store while the
        // old one still lived, and leave the old view for a moment with a pointer to a deleted
        // store.
        view.reset();
        store.reset();
        env.reopenDefaults();
        open();
    }

    template<typename T> T *control(const QString &name) const
    {
        // Searches all descendants by type and object name, so renaming a control in the panel
        // breaks the tests here. The pointer is good only until the next reopen(), which deletes
        // the view; fetch it again after that.
        T *found = view->findChild<T *>(name);
        Q_ASSERT(found);
        return found;
    }

    // As the user picks an option from the menu.
    void choose(const QString &picker, const QString &tag) const
    {
        QComboBox *combo = control<QComboBox>(picker);
        const int index = combo->findData(tag);
        QVERIFY(index >= 0);
        combo->setCurrentIndex(index);
        // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex(),
        // so the signal is sent by hand to reach whatever listens to it.
        emit combo->activated(index);
    }
};
} // namespace

// Qt Test runs the private slots in the order declared, initTestCase() first, and calls a test
// once for each row of the function with the same name plus _data.
class TestSettingsView : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void switchWritesTheStoreAndSurvivesARestart_data();
    void switchWritesTheStoreAndSurvivesARestart();
    void pickersAndSlidersSurviveARestart();
    void showOnListsTheMonitors();
    void rowsFollowTheStore();
    void closeDelayLabel_data();
    void closeDelayLabel();
    void notchRowInBothForms();
    void updatesRow();
    void openShortcutsOpensTheScriptsFolder();
    void ignoredPlayersAreEditedAsOneLine();
    void neverCaptureFromIsPrefilledAndEmptiedOnlyOnPurpose();
    void languagePickerReRendersTheWholePanel();
    void skippedListEntriesAreToldCalmly();
    void calendarsCanBeHidden();
};

void TestSettingsView::initTestCase()
{
    // The shortcuts folder is created under the configuration home: never the real one.
    static QTemporaryDir home;
    // The directory is static because QTemporaryDir deletes its folder when destroyed; a plain
    // local would be gone before the first test used the path.
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
}

void TestSettingsView::switchWritesTheStoreAndSurvivesARestart_data()
{
    QTest::addColumn<QString>("name"); // the switch's and the store property's name
    QTest::newRow("open on hover") << "openOnHover";
    QTest::newRow("live preview") << "showNotchActivity";
    QTest::newRow("do not disturb") << "useSystemDoNotDisturb";
    QTest::newRow("clipboard history") << "clipboardEnabled";
    QTest::newRow("launch at login") << "startAtLogin";
}

void TestSettingsView::switchWritesTheStoreAndSurvivesARestart()
{
    QFETCH(QString, name);
    SettingsRig rig;
    // Read instead of assumed, so the same body serves switches that start on and switches that
    // start off.
    const bool before = rig.store->property(name.toLatin1()).toBool();
    QCOMPARE(rig.control<NyroSwitch>(name)->isChecked(), before);

    QTest::mouseClick(rig.control<NyroSwitch>(name), Qt::LeftButton);
    QCOMPARE(rig.store->property(name.toLatin1()).toBool(), !before);

    rig.reopen();
    QCOMPARE(rig.store->property(name.toLatin1()).toBool(), !before);
    QCOMPARE(rig.control<NyroSwitch>(name)->isChecked(), !before);

    // And back again: the off state is remembered too.
    QTest::mouseClick(rig.control<NyroSwitch>(name), Qt::LeftButton);
    rig.reopen();
    QCOMPARE(rig.store->property(name.toLatin1()).toBool(), before);
}

void TestSettingsView::pickersAndSlidersSurviveARestart()
{
    SettingsRig rig;
    rig.choose("appearance", "Light");
    QCOMPARE(rig.store->appearance(), QStringLiteral("Light"));
    QVERIFY(rig.store->isLight());
    rig.choose("language", "da");
    QCOMPARE(rig.store->languageSelection(), QStringLiteral("da"));
    // The slider counts in steps of ten pixels: position 30 means 300 px.
    rig.control<QSlider>("compactWidth")->setValue(30);
    QCOMPARE(rig.store->compactWidth(), 300);
    QCOMPARE(rig.store->compactSize(), QSizeF(300, 40)); // the imitated notch follows at once
    // This one counts tenths of a second: position 13 means 1.3 s.
    rig.control<QSlider>("secondsSinceHover")->setValue(13);
    QCOMPARE(rig.store->secondsSinceHover(), 1.3);
    // The option data is the number of minutes as a string, while the store holds an int: "10" in
    // the menu becomes 10 there.
    QCOMPARE(rig.control<QComboBox>("defaultReminder")->currentData().toString(), QStringLiteral("0"));
    rig.choose("defaultReminder", "10");
    QCOMPARE(rig.store->defaultReminder(), 10);

    rig.reopen();
    QCOMPARE(rig.store->defaultReminder(), 10);
    // In the chosen language (Danish, picked above).
    QCOMPARE(rig.control<QComboBox>("defaultReminder")->currentText(), QStringLiteral("10 min. før"));
    QCOMPARE(rig.store->appearance(), QStringLiteral("Light"));
    QCOMPARE(rig.control<QComboBox>("appearance")->currentData().toString(), QStringLiteral("Light"));
    QCOMPARE(rig.store->languageSelection(), QStringLiteral("da"));
    QCOMPARE(rig.control<QComboBox>("language")->currentData().toString(), QStringLiteral("da"));
    QCOMPARE(rig.store->compactWidth(), 300);
    QCOMPARE(rig.control<QSlider>("compactWidth")->value(), 30);
    QCOMPARE(rig.store->secondsSinceHover(), 1.3);
    // Danish is still selected here, yet the value is expected with a decimal point and not a
    // comma.
    QCOMPARE(rig.view->closeDelayValue(), QStringLiteral("1.3 s"));
}

void TestSettingsView::showOnListsTheMonitors()
{
    SettingsRig rig;
    // The panel already exists when the monitors are set, so the list has to refill itself on the
    // change.
    rig.screens->setScreens({FakeScreens::plain(QRectF(0, 0, 1512, 982), QStringLiteral("DP-1")),
                             FakeScreens::plain(QRectF(1512, 0, 1920, 1080), QStringLiteral("HDMI-1"))});
    auto *picker = rig.control<QComboBox>("showOn");
    // Captures the variable by reference because picker is pointed at a new combo box after
    // reopen(); a copy would still name the deleted one.
    auto items = [&picker] {
        QStringList shown;
        for (int i = 0; i < picker->count(); ++i)
            shown << picker->itemText(i);
        return shown;
    };
    QCOMPARE(items(), (QStringList{"Primary monitor", "Monitor with the pointer", "DP-1", "HDMI-1"}));
    QCOMPARE(picker->currentData().toString(), NyroStore::showOnPrimary);

    rig.choose("showOn", "monitor:HDMI-1");
    QCOMPARE(rig.store->showOn(), QStringLiteral("monitor:HDMI-1"));
    rig.reopen();
    picker = rig.control<QComboBox>("showOn");
    QCOMPARE(picker->currentText(), QStringLiteral("HDMI-1"));

    // Unplugged, the chosen monitor stays chosen and listed; a new one appears.
    rig.screens->setScreens({FakeScreens::plain(QRectF(0, 0, 1512, 982), QStringLiteral("DP-1")),
                             FakeScreens::plain(QRectF(0, 982, 1280, 1024), QStringLiteral("DP-2"))});
    // DP-2 takes its place among the connected monitors, and the missing HDMI-1 moves to the end
    // instead of being dropped.
    QCOMPARE(items(), (QStringList{"Primary monitor", "Monitor with the pointer", "DP-1", "DP-2", "HDMI-1"}));
    QCOMPARE(picker->currentText(), QStringLiteral("HDMI-1"));

    rig.choose("showOn", "pointer");
    QCOMPARE(rig.store->showOn(), NyroStore::showOnPointer);
    rig.store->setLanguageSelection(QStringLiteral("da"));
    QEvent change(QEvent::LanguageChange); // as the root view passes it on
    // The rig has no root view to pass the event on. It is sent after the store has the new
    // language, and sendEvent() returns only once it is handled, so the texts can be checked at
    // once. The list is translated without losing the selected entry.
    QApplication::sendEvent(rig.view.get(), &change);
    QCOMPARE(picker->itemText(0), QStringLiteral("Primær skærm"));
    QCOMPARE(picker->currentData().toString(), NyroStore::showOnPointer);
}

void TestSettingsView::rowsFollowTheStore()
{
    SettingsRig rig;
    // These values go straight into the store, and the controls are read without running the event
    // loop, so the panel has to update within the setter call.
    rig.store->setOpenOnHover(false);
    rig.store->setAppearance("Dark");
    rig.store->setLanguageSelection("bn");
    rig.store->setCompactWidth(200);
    QVERIFY(!rig.control<NyroSwitch>("openOnHover")->isChecked());
    QCOMPARE(rig.control<QComboBox>("appearance")->currentData().toString(), QStringLiteral("Dark"));
    QCOMPARE(rig.control<QComboBox>("language")->currentData().toString(), QStringLiteral("bn"));
    QCOMPARE(rig.control<QSlider>("compactWidth")->value(), 20);
    QCOMPARE(rig.view->notchValue(), QStringLiteral("200 px"));
    // A width the slider does not offer still reads as it is; the slider goes to the nearest step.
    rig.store->setCompactWidth(255);
    QCOMPARE(rig.view->notchValue(), QStringLiteral("255 px"));
    // 255 / 10 is 25.5, which goes up to 26. If moving the slider wrote its position back, the
    // store would now hold 260.
    QCOMPARE(rig.control<QSlider>("compactWidth")->value(), 26);
    QCOMPARE(rig.store->compactWidth(), 255); // showing it did not write it back
}

void TestSettingsView::skippedListEntriesAreToldCalmly()
{
    SettingsRig rig;
    QVERIFY(rig.view->skippedEntries().isEmpty());

    // The first task is valid and the second has a null title, so one is loaded and one is counted
    // as skipped. The raw data is read only when a store starts, hence the reopen().
    rig.env.defaults->setData("nyro.tasks", R"([{"title":"fine","done":false},{"title":null,"done":false}])");
    rig.reopen();
    QCOMPARE(rig.store->tasks().size(), 1);
    QCOMPARE(rig.view->skippedEntries(),
             QStringLiteral("1 entry of the settings file could not be read. It is kept in the file as it is."));
    // One bad file entry on top of the bad task gives 2, which also shows that the earlier run
    // left the unreadable task in the settings.
    rig.env.defaults->setData("nyro.files", R"(["x"])");
    rig.reopen();
    QCOMPARE(NyroSettingsView::skippedEntriesText(2),
             QStringLiteral("2 entries of the settings file could not be read. They are kept in the file as they are."));
    QCOMPARE(rig.view->skippedEntries(), NyroSettingsView::skippedEntriesText(2));
}

void TestSettingsView::closeDelayLabel_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("position");
    // The label shows the exact value with at least one decimal, while the slider takes the
    // nearest tenth: 0.42 is 4.2 steps and lands on 4, 0.46 is 4.6 and lands on 5.
    QTest::newRow("default, finer than a step") << 0.42 << "0.42 s" << 4;
    QTest::newRow("between steps") << 0.46 << "0.46 s" << 5;
    QTest::newRow("on a step") << 0.5 << "0.5 s" << 5;
    QTest::newRow("shortest") << 0.2 << "0.2 s" << 2;
    QTest::newRow("longest") << 2.0 << "2.0 s" << 20;
}

void TestSettingsView::closeDelayLabel()
{
    QFETCH(double, seconds);
    QFETCH(QString, shown);
    QFETCH(int, position);
    SettingsRig rig;
    rig.store->setSecondsSinceHover(seconds);
    QCOMPARE(rig.view->closeDelayValue(), shown);
    QCOMPARE(rig.control<QSlider>("secondsSinceHover")->value(), position);
    // The slider's rounding must not reach the store: 0.42 stays 0.42 and does not become 0.4.
    QCOMPARE(rig.store->secondsSinceHover(), seconds);
}

void TestSettingsView::notchRowInBothForms()
{
    SettingsRig rig;
    QSlider *slider = rig.control<QSlider>("compactWidth");
    QCOMPARE(rig.view->notchTitle(), QStringLiteral("Compact width"));
    QCOMPARE(rig.view->notchValue(), QStringLiteral("240 px"));
    QVERIFY(slider->isVisible());
    QCOMPARE(slider->minimum() * 10, 200);
    QCOMPARE(slider->maximum() * 10, 340);

    // The panel moves to a screen with a camera notch, and back.
    rig.store->setNativeNotchSize(QSizeF(185.4, 32.9));
    QCOMPARE(rig.view->notchTitle(), QStringLiteral("Built-in notch"));
    // Fractions are cut off, not rounded: 32.9 reads as 32.
    QCOMPARE(rig.view->notchValue(), QStringLiteral("185 × 32 px"));
    // The same slider object is hidden and later shown again, so the pointer taken at the start
    // stays usable through both forms.
    QVERIFY(!slider->isVisible());
    rig.store->setNativeNotchSize(std::nullopt);
    QCOMPARE(rig.view->notchTitle(), QStringLiteral("Compact width"));
    QVERIFY(slider->isVisible());
}

void TestSettingsView::updatesRow()
{
    SettingsRig rig;
    QPushButton *check = rig.control<QPushButton>("checkForUpdates");
    // With no checkForUpdates function set in the store, the button is disabled and the row
    // explains why.
    QVERIFY(!check->isEnabled());
    // The English sentence passed in is a lookup key. It does not contain "package manager", but
    // the text shown must, so the wording differs from the key even in English.
    QCOMPARE(rig.view->updatesDetail(), NyroLanguage::text("Configure the signed update feed to enable updates"));
    QVERIFY(rig.view->updatesDetail().contains(QStringLiteral("package manager"))); // speaks to the person, not a developer

    // The application installs the action before the panel is built.
    int checks = 0;
    rig.store->checkForUpdates = [&checks] { ++checks; };
    // Replacing the view deletes the old button, so check has to be fetched again before use.
    rig.view = std::make_unique<NyroSettingsView>(rig.store.get());
    rig.view->show();
    check = rig.control<QPushButton>("checkForUpdates");
    QVERIFY(check->isEnabled());
    QCOMPARE(rig.view->updatesDetail(), QStringLiteral("Check for new versions of Dalmerot Nyro"));
    QTest::mouseClick(check, Qt::LeftButton);
    QCOMPARE(checks, 1);
}

void TestSettingsView::openShortcutsOpensTheScriptsFolder()
{
    SettingsRig rig;
    QTest::mouseClick(rig.control<QPushButton>("openShortcuts"), Qt::LeftButton);
    const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME") + "/nyro/shortcuts";
    // The recording workspace notes the URL, and comparing the whole list also proves that one
    // click opens exactly one folder.
    QCOMPARE(rig.workspace->openedUrls, QList<QUrl>{QUrl::fromLocalFile(folder)});
    QVERIFY(QDir(folder).exists());
}

// The list is the store's: names typed and left are stored tidy, and a change elsewhere shows at once.
void TestSettingsView::ignoredPlayersAreEditedAsOneLine()
{
    SettingsRig rig;
    auto *field = rig.control<QLineEdit>("ignoredPlayers");
    QCOMPARE(field->text(), QString());
    field->setFocus();
    // Spaces around names, the empty entry between the two commas and the second firefox are all
    // dropped; the order of first appearance stays.
    QTest::keyClicks(field, " firefox,  Chromium ,,firefox ");
    // Return finishes the edit; the store is checked only after it.
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(rig.store->ignoredPlayers(), QStringList({"firefox", "Chromium"}));

    rig.reopen();
    QCOMPARE(rig.control<QLineEdit>("ignoredPlayers")->text(), QStringLiteral("firefox, Chromium"));
    rig.store->setIgnoredPlayers({"mpv"});
    QCOMPARE(rig.control<QLineEdit>("ignoredPlayers")->text(), QStringLiteral("mpv"));
}

// Password managers are listed before anyone thinks of them; a list the person empties stays empty.
void TestSettingsView::neverCaptureFromIsPrefilledAndEmptiedOnlyOnPurpose()
{
    SettingsRig rig;
    auto *field = rig.control<QLineEdit>("clipboardNeverFrom");
    QCOMPARE(field->text(), QStringLiteral("KeePassXC, Bitwarden, 1Password, Seahorse"));
    // Longer than the field: it reads from its first name, not from where a cursor would end.
    QCOMPARE(field->cursorPosition(), 0);
    field->setFocus();
    field->clear();
    // KEEPASSXC repeats the first name in other letters, so case is ignored when looking for
    // duplicates and the first spelling is the one kept.
    QTest::keyClicks(field, "keepassxc, Gedit ,KEEPASSXC");
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(rig.store->clipboardNeverFrom(), QStringList({"keepassxc", "Gedit"}));

    field->clearFocus();
    QCOMPARE(field->cursorPosition(), 0); // left, it shows the start again

    rig.reopen();
    field = rig.control<QLineEdit>("clipboardNeverFrom");
    QCOMPARE(field->text(), QStringLiteral("keepassxc, Gedit"));
    field->setFocus();
    field->clear();
    // An emptied list has to be saved as a choice of its own. If it were treated like a setting
    // never made, the next start would bring the four prefilled names back.
    QTest::keyClick(field, Qt::Key_Return);
    rig.reopen();
    QVERIFY(rig.store->clipboardNeverFrom().isEmpty());
}

void TestSettingsView::languagePickerReRendersTheWholePanel()
{
    NyroTestPlatform env;
    NyroStore store(env.platform());
    // Set explicitly so that the starting texts do not depend on the locale of the machine running
    // the test.
    store.setLanguageSelection("en");
    // Chosen before the root view is built, so its current content is the settings panel; on
    // another tab the qobject_cast below would give null.
    store.showTab(NyroTab::settings);
    NyroRootView root(&store);
    root.resize(684, 435);
    root.show();
    auto *view = qobject_cast<NyroSettingsView *>(root.expandedView()->content()->currentView());
    QVERIFY(view);

    // Each language in its own script, in the table's order, after "Automatic".
    auto *picker = view->findChild<QComboBox *>("language");
    QCOMPARE(picker->count(), 1 + NyroLanguage::codes().size());
    QCOMPARE(picker->itemText(0), QStringLiteral("Automatic"));
    // Entry 0 is "Automatic", so the language at index i of the table sits at i + 1 in the menu;
    // entry 9 below is therefore the ninth code.
    for (int i = 0; i < NyroLanguage::codes().size(); ++i)
        QCOMPARE(picker->itemText(i + 1), NyroLanguage::displayName(NyroLanguage::codes()[i]));
    QCOMPARE(picker->itemText(9), QStringLiteral("العربية"));

    // Arabic: the words change everywhere and the layout turns right to left, the picker included.
    const int arabic = picker->findData("ar");
    picker->setCurrentIndex(arabic);
    emit picker->activated(arabic);
    QCOMPARE(store.languageSelection(), QStringLiteral("ar"));
    // view and picker are the pointers taken before the change: the panel is expected to translate
    // itself in place, not to be rebuilt.
    QCOMPARE(view->layoutDirection(), Qt::RightToLeft);
    QCOMPARE(picker->itemText(0), NyroLanguage::text("Automatic", "ar"));
    QVERIFY(picker->itemText(0) != QStringLiteral("Automatic"));
    QCOMPARE(picker->itemText(9), QStringLiteral("العربية"));
    QCOMPARE(view->findChild<QComboBox *>("appearance")->itemText(1), NyroLanguage::text("Light", "ar"));
    QCOMPARE(view->findChild<QPushButton *>("openShortcuts")->text(), NyroLanguage::text("Open Shortcuts…", "ar"));
    QCOMPARE(view->updatesDetail(), NyroLanguage::text("Configure the signed update feed to enable updates", "ar"));
    // Only the unit is translated; the number keeps its Western digits.
    QCOMPARE(view->notchValue(), QStringLiteral("240 بكسل"));

    // Back to English, left to right.
    const int english = picker->findData("en");
    picker->setCurrentIndex(english);
    emit picker->activated(english);
    QCOMPARE(view->layoutDirection(), Qt::LeftToRight);
    QCOMPARE(view->findChild<QComboBox *>("appearance")->itemText(1), QStringLiteral("Light"));
}

void TestSettingsView::calendarsCanBeHidden()
{
    SettingsRig rig;
    // No calendars, no card.
    QVERIFY(!rig.view->findChild<NyroSwitch *>(QStringLiteral("calendar:personal")));

    // Access, calendar and event are all in place before refreshCalendar() reads them. The
    // calendar is appended, so those already in the fake list remain.
    rig.env.eventStore->state = NyroEventStore::Access::FullAccess;
    rig.env.eventStore->calendarList.append({QStringLiteral("team"), QStringLiteral("Team"), QStringLiteral("#62A0EA"), true});
    // The event runs from one to two hours after the store's own clock, and its last field ties it
    // to the team calendar by id.
    rig.env.eventStore->stored = {{QStringLiteral("a"), QStringLiteral("Review"), rig.store->now().addSecs(3600),
                                   rig.store->now().addSecs(7200), false, QString(), QStringLiteral("team")}};
    rig.store->refreshCalendar();
    NyroSwitch *team = nullptr;
    // The switch may appear only after the event loop has run, so the macro keeps retrying, and
    // the assignment inside it searches again on each try.
    QTRY_VERIFY((team = rig.view->findChild<NyroSwitch *>(QStringLiteral("calendar:team"))));
    QTRY_VERIFY(team->isVisible());
    QVERIFY(team->isChecked());
    QVERIFY(rig.control<NyroSwitch>(QStringLiteral("calendar:personal"))->isChecked());
    QCOMPARE(rig.store->calendarEvents().size(), 1);

    QTest::mouseClick(team, Qt::LeftButton);
    // The store keeps the ids of the hidden calendars, not of the shown ones. Hiding team also
    // removes its event at once, without another refresh.
    QCOMPARE(rig.store->hiddenCalendars(), QStringList{"team"});
    QVERIFY(rig.store->calendarEvents().isEmpty());

    rig.reopen();
    // No refresh is requested here: the new store has to load the calendars by itself, and the
    // hidden one must still be listed so that it can be switched on again.
    QTRY_VERIFY(rig.view->findChild<NyroSwitch *>(QStringLiteral("calendar:team")));
    QVERIFY(!rig.control<NyroSwitch>(QStringLiteral("calendar:team"))->isChecked());
    QVERIFY(rig.store->calendarEvents().isEmpty());
}

// Supplies main() with a QApplication, which widgets need. The moc file follows because the
// Q_OBJECT class is declared in a .cpp and not in a header.
QTEST_MAIN(TestSettingsView)
#include "tst_settingsview.moc"
