#include "core/NyroLanguage.h"
#include "core/NyroStore.h"
#include "core/nowplaying/MediaService.h"
#include "FakeMediaBridge.h"
#include "NyroTestPlatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <limits>

// The close-delay table uses this type as a column, and Qt Test carries column values through the
// meta-type system. The macro has to stand outside the namespace below.
Q_DECLARE_METATYPE(NyroDefaultsValue)

namespace {
// Records the order of writes while keeping them in the real settings file.
class RecordingDefaults : public NyroDefaults {
public:
    // Shares ownership of the wrapped settings, so env.defaults and this object work on the same
    // values and a test can read results through either.
    explicit RecordingDefaults(std::shared_ptr<NyroDefaults> inner) : m_inner(std::move(inner)) {}
    std::optional<NyroDefaultsValue> object(const QString &key) const override { return m_inner->object(key); }
    // Notes the key and passes the value on unchanged. Writing an equal value again is recorded as
    // well, while reads and removals leave no trace in the list.
    void setObject(const QString &key, const NyroDefaultsValue &value) override
    {
        writes << key;
        m_inner->setObject(key, value);
    }
    void remove(const QString &key) override { m_inner->remove(key); }
    // Keys in the order of the calls, with repeats kept. It is public so that a test can clear
    // what the store wrote at its start before counting.
    QStringList writes;

private:
    std::shared_ptr<NyroDefaults> m_inner;
};

// The order matters, since the first-start test compares the whole list. A setting that the store
// newly writes at start has to be added here at its place. The close delay is not among these
// keys, so it stays unwritten on a first start.
const QStringList singleValueKeys = {"nyro.note", "nyro.clipboard", "nyro.useSystemDoNotDisturb", "nyro.hover",
                                     "nyro.showNotchActivity", "nyro.appearance", "nyro.language",
                                     "nyro.compactWidth"};
} // namespace

class TestStore : public QObject {
    Q_OBJECT
private slots:
    void firstStartWritesDefaultsInOrder();
    void storedValuesOfTheWrongKindFallBack_data();
    void storedValuesOfTheWrongKindFallBack();
    void filesOfVanishedPathsAreDroppedAndRewritten();
    void aNoteThatIsNotTextIsKeptAside_data();
    void aNoteThatIsNotTextIsKeptAside();
    void undecodableListStaysUntilTheNextSave();
    void settingsSurviveARestart();
    void storedCloseDelayOutsideTheSliderIsIgnored_data();
    void storedCloseDelayOutsideTheSliderIsIgnored();
    void presentationOperations();
    void musicRefreshRestsWhileCollapsed();
    void compactSize_data();
    void compactSize();
    void calendarActivityWindow();
    void upcomingEventsAreThoseNotYetEnded();
    void handEditedListsKeepWhatCannotBeRead();
    void typingInTheNoteIsSavedTogether();
    void aLanguageEditedByHandWaitsForTheNextStart();
    void activitiesInOrderAndSwitchedOff();
    void sessionLengthOnlyMovesAStoppedTimer();
    void equalAssignmentsStillRunTheirEffect();
    void isLightFollowsTheChoice();
    void loginItemFollowsTheSetting();
    void loginEntrySwitchedOffByHandIsHonoured_data();
    void loginEntrySwitchedOffByHandIsHonoured();
    void ignoredPlayersFromTheFile_data();
    void ignoredPlayersFromTheFile();
    void ignoredPlayersAreSavedAsAPlainList();
};

void TestStore::firstStartWritesDefaultsInOrder()
{
    NyroTestPlatform env;
    // Wraps the settings before the store exists, so the writes made in the constructor are
    // caught. env.defaults still reads the same values directly.
    auto recording = std::make_shared<RecordingDefaults>(env.defaults);
    NyroPlatform platform = env.platform();
    platform.defaults = recording;
    NyroStore store(platform);

    QCOMPARE(recording->writes, singleValueKeys); // the lists stay unwritten while absent
    QCOMPARE(env.defaults->string("nyro.note"), QString());
    QCOMPARE(env.defaults->boolean("nyro.clipboard"), false);
    QCOMPARE(env.defaults->boolean("nyro.useSystemDoNotDisturb"), true);
    QCOMPARE(env.defaults->string("nyro.appearance"), QStringLiteral("Automatic"));
    QCOMPARE(env.defaults->integer("nyro.compactWidth"), 240);
    // 25 minutes of 60 seconds, the session length a new store begins with.
    QCOMPARE(store.secondsRemaining(), 1500);
    QCOMPARE(store.calendarMessage(), QStringLiteral("Connect your Mac calendar to view and create events."));
}

void TestStore::storedValuesOfTheWrongKindFallBack_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("stored"); // the JSON value as the settings file holds it
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("expected");
    // The text "false" is not turned into a boolean. The default true wins, which also tells this
    // row from "hover false", where a real boolean is read.
    QTest::newRow("hover as text") << "nyro.hover" << QByteArray(R"({"string":"false"})") << "openOnHover" << QVariant(true);
    QTest::newRow("hover as integer") << "nyro.hover" << QByteArray(R"({"integer":0})") << "openOnHover" << QVariant(true);
    QTest::newRow("hover false") << "nyro.hover" << QByteArray(R"({"bool":false})") << "openOnHover" << QVariant(false);
    QTest::newRow("activity as text") << "nyro.showNotchActivity" << QByteArray(R"({"string":"no"})") << "showNotchActivity" << QVariant(true);
    QTest::newRow("dnd as bytes") << "nyro.useSystemDoNotDisturb" << QByteArray(R"({"data":"AA=="})") << "useSystemDoNotDisturb" << QVariant(true);
    // A wrapped double is refused even when it is a whole number, while the plain 300 further down
    // counts as an integer. The plain 300.5 falls back as well.
    QTest::newRow("width as double") << "nyro.compactWidth" << QByteArray(R"({"double":300.0})") << "compactWidth" << QVariant(240);
    QTest::newRow("width as text") << "nyro.compactWidth" << QByteArray(R"({"string":"300"})") << "compactWidth" << QVariant(240);
    QTest::newRow("width") << "nyro.compactWidth" << QByteArray(R"({"integer":300})") << "compactWidth" << QVariant(300);
    // This switch does accept the text YES, unlike the ones above. Its default is false, so the
    // expected true can come from nothing but the stored text.
    QTest::newRow("clipboard as text YES") << "nyro.clipboard" << QByteArray(R"({"string":"YES"})") << "clipboardEnabled" << QVariant(true);
    QTest::newRow("language xx") << "nyro.language" << QByteArray(R"({"string":"xx"})") << "languageSelection" << QVariant("Automatic");
    // Language codes are matched with their case: "zh-hans" falls back to Automatic, while
    // "zh-Hans" is accepted in the test of a hand-edited language.
    QTest::newRow("language lower case") << "nyro.language" << QByteArray(R"({"string":"zh-hans"})") << "languageSelection" << QVariant("Automatic");
    QTest::newRow("language da") << "nyro.language" << QByteArray(R"({"string":"da"})") << "languageSelection" << QVariant("da");
    QTest::newRow("note as bool") << "nyro.note" << QByteArray(R"({"bool":true})") << "note" << QVariant(QString());
    QTest::newRow("shape unknown") << "nyro.hover" << QByteArray(R"(null)") << "openOnHover" << QVariant(true);
    // Plain values, as a person edits the file.
    QTest::newRow("plain hover false") << "nyro.hover" << QByteArray("false") << "openOnHover" << QVariant(false);
    QTest::newRow("plain hover as text") << "nyro.hover" << QByteArray(R"("false")") << "openOnHover" << QVariant(true);
    QTest::newRow("plain width") << "nyro.compactWidth" << QByteArray("300") << "compactWidth" << QVariant(300);
    QTest::newRow("plain width, fraction") << "nyro.compactWidth" << QByteArray("300.5") << "compactWidth" << QVariant(240);
    // 200 and 340 are themselves allowed. A width beyond them is not moved to the nearest limit
    // but replaced by the default: 0 gives 240 rather than 200, and 100000 gives 240 rather than
    // 340.
    QTest::newRow("plain width, narrowest") << "nyro.compactWidth" << QByteArray("200") << "compactWidth" << QVariant(200);
    QTest::newRow("plain width, widest") << "nyro.compactWidth" << QByteArray("340") << "compactWidth" << QVariant(340);
    QTest::newRow("plain width, too narrow") << "nyro.compactWidth" << QByteArray("0") << "compactWidth" << QVariant(240);
    QTest::newRow("plain width, too wide") << "nyro.compactWidth" << QByteArray("100000") << "compactWidth" << QVariant(240);
    QTest::newRow("plain width, negative") << "nyro.compactWidth" << QByteArray("-240") << "compactWidth" << QVariant(240);
    QTest::newRow("plain language") << "nyro.language" << QByteArray(R"("ar")") << "languageSelection" << QVariant("ar");
}

void TestStore::storedValuesOfTheWrongKindFallBack()
{
    QFETCH(QString, key);
    QFETCH(QByteArray, stored);
    QFETCH(QString, property);
    QFETCH(QVariant, expected);

    NyroTestPlatform env;
    {
        // The settings folder may not exist yet, and opening a file does not create it. The block
        // around this closes the file, so its bytes are written out before the settings are read
        // again.
        QDir().mkpath(QFileInfo(env.defaultsPath()).absolutePath());
        QFile file(env.defaultsPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The value goes in as raw JSON, so a row can hold any kind. For "width" the file becomes
        // {"nyro.compactWidth":{"integer":300}}.
        file.write("{\"" + key.toUtf8() + "\":" + stored + "}");
    }
    // The settings object was created before the file was written. It must be reopened before
    // env.platform() is called, or the store would not see the row's value.
    env.reopenDefaults();
    NyroStore store(env.platform());
    // The property is read by name through Qt's meta-object system, which lets a single test body
    // serve settings of different types.
    QCOMPARE(store.property(property.toLatin1()), expected);
    // The value in force is written back, so the next start reads it cleanly.
    QCOMPARE(env.defaults->object(key).has_value(), true);
    // Compared as text because the stored number and the property can have different integer
    // types. 300 reads "300" and a boolean reads "true" from either side.
    QCOMPARE(QVariant::fromStdVariant(*env.defaults->object(key)).toString(), expected.toString());
}

void TestStore::filesOfVanishedPathsAreDroppedAndRewritten()
{
    NyroTestPlatform env;
    QTemporaryDir files;
    const QString a = files.filePath("a"), gone = files.filePath("gone"), folder = files.filePath("folder");
    // On a drive not mounted yet: its whole folder is missing, not the file alone. Kept, shown missing.
    const QString unmounted = files.filePath("drive/photos/beach.jpg");
    // The temporary QFile creates an empty file and closes it again at the end of the statement.
    QFile(a).open(QIODevice::WriteOnly);
    QDir().mkpath(folder);
    // Four cases: an existing file, a missing file whose folder exists, a folder, and a file whose
    // folder is missing too. The second alone is taken as deleted.
    const QList<NyroFile> stored = {{QUuid::createUuid(), a}, {QUuid::createUuid(), gone}, {QUuid::createUuid(), folder},
                                    {QUuid::createUuid(), unmounted}};
    env.defaults->setData("nyro.files", NyroRecordCoding::encodeFiles(stored));

    NyroStore store(env.platform());
    const QList<NyroFile> expected = {stored[0], stored[2], stored[3]};
    QCOMPARE(store.files(), expected);
    // The shortened list is already in the settings once the store is built, without a change by
    // the person. The remaining entries keep their ids and their order.
    QCOMPARE(NyroRecordCoding::decodeFiles(*env.defaults->data("nyro.files")), expected);
    QVERIFY(NyroStore::isMissing(store.files().last()));
    QDir().mkpath(files.filePath("drive/photos")); // the drive comes
    QFile(unmounted).open(QIODevice::WriteOnly);
    // The same entry is asked about again with no reload in between, so isMissing has to look at
    // the disk on each call and must not rely on what was found at start.
    QVERIFY(!NyroStore::isMissing(store.files().last()));
}

void TestStore::aNoteThatIsNotTextIsKeptAside_data()
{
    QTest::addColumn<QByteArray>("stored"); // as the settings file holds it
    QTest::addColumn<QByteArray>("kept");   // as it is kept aside
    QTest::newRow("a list") << QByteArray(R"(["milk","eggs"])") << QByteArray(R"(["milk","eggs"])");
    QTest::newRow("a boolean") << QByteArray("true") << QByteArray("true");
    // A record is a wrapper when its key names a kind, as in {"bool":false}. "text" is not such a
    // key, so this record is kept whole, while the wrapped boolean in the next row is kept as a
    // plain false.
    QTest::newRow("a record") << QByteArray(R"({"text":"milk"})") << QByteArray(R"({"text":"milk"})");
    QTest::newRow("a wrapped boolean") << QByteArray(R"({"bool":false})") << QByteArray("false");
}

// A note edited by hand into something that is not text starts the note empty, as before, but the value
// is kept beside it in the file, not overwritten; one kept before is not overwritten either.
void TestStore::aNoteThatIsNotTextIsKeptAside()
{
    QFETCH(QByteArray, stored);
    QFETCH(QByteArray, kept);
    NyroTestPlatform env;
    {
        QDir().mkpath(QFileInfo(env.defaultsPath()).absolutePath());
        QFile file(env.defaultsPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The first place for a kept value is already taken here, which forces the store to use
        // the next name, ending in "-2".
        file.write(R"({"nyro.note.unreadable": "from before", "nyro.note": )" + stored + "}");
    }
    env.reopenDefaults();
    {
        // The store lives in a block of its own so that it is gone, with its pending writes made,
        // before the settings are reopened and the file is read.
        NyroStore store(env.platform());
        QCOMPARE(store.note(), QString());
    }
    env.reopenDefaults();
    QFile file(env.defaultsPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    QCOMPARE(root.value("nyro.note"), QJsonValue(""));
    QCOMPARE(root.value("nyro.note.unreadable"), QJsonValue("from before"));
    // The kept value may be a bare true or false, which QJsonDocument does not take at the top
    // level in every Qt version. Brackets make it an array, and its first element is the value to
    // compare.
    QCOMPARE(root.value("nyro.note.unreadable-2"), QJsonDocument::fromJson("[" + kept + "]").array().first());
}

void TestStore::undecodableListStaysUntilTheNextSave()
{
    NyroTestPlatform env;
    // Not a list at all: nothing in it can be kept apart, so it is left as it is until Nyro saves a list.
    const QByteArray broken = R"({"title":"not a list"})";
    env.defaults->setData("nyro.tasks", broken);
    NyroStore store(env.platform());
    QVERIFY(store.tasks().isEmpty());
    // Compared byte for byte: building the store must not write an empty list over text it could
    // not decode.
    QCOMPARE(env.defaults->data("nyro.tasks"), broken);

    // A deliberate change does replace the undecodable text. From here on the key holds a proper
    // list with this one task.
    store.setTasks({NyroTask{QUuid::createUuid(), "new", false}});
    QCOMPARE(NyroRecordCoding::decodeTasks(*env.defaults->data("nyro.tasks"))->size(), 1);
}

// One entry Nyro did not understand used to empty the whole list, and the next change overwrote the file.
void TestStore::handEditedListsKeepWhatCannotBeRead()
{
    NyroTestPlatform env;
    QTemporaryDir dir;
    const QString a = dir.filePath("a");
    QFile(a).open(QIODevice::WriteOnly);
    // Six entries, of which three can be read: "good", "named by hand" and "no id". The null
    // title, the done value "maybe" and the bare text cannot. A missing id or one that is no UUID
    // does not make an entry unreadable.
    const QByteArray tasks = R"([{"id":"6F1C2A3E-8B9D-4E5F-A0B1-C2D3E4F5A6B7","title":"good","done":false},)"
                             R"({"id":"my-own-id","title":"named by hand","done":true},)"
                             R"({"id":"1C2A3E6F-8B9D-4E5F-A0B1-C2D3E4F5A6B7","title":null,"done":false},)"
                             R"({"id":"2A3E6F1C-8B9D-4E5F-A0B1-C2D3E4F5A6B7","title":"unsure","done":"maybe"},)"
                             R"("just a line",{"title":"no id","done":false}])";
    env.defaults->setData("nyro.tasks", tasks);
    // One readable file whose id is a number, and one entry whose path is no text. With the three
    // unread tasks this makes the four skipped entries expected below.
    env.defaults->setData("nyro.files", R"([{"id":7,"path":")" + a.toUtf8() + R"("},{"path":42}])");
    env.reopenDefaults();

    QUuid handNamed;
    {
        NyroStore store(env.platform());
        QStringList titles;
        for (const NyroTask &t : store.tasks())
            titles << t.title;
        QCOMPARE(titles, (QStringList{"good", "named by hand", "no id"}));
        QCOMPARE(store.files().size(), 1);
        QCOMPARE(store.skippedListEntries(), 4);
        // The text "my-own-id" is no UUID, so the store has to give the task an id itself. It is
        // remembered here to check that the next reading arrives at the same one; a random id
        // would differ.
        handNamed = store.tasks().at(1).id;
        // Turns done from true to false. This and the added task make the store save the list,
        // which is the moment when unread entries could be lost.
        store.toggleTask(handNamed);
        store.addTask("new");
    }
    env.reopenDefaults();
    const QJsonArray saved = QJsonDocument::fromJson(*env.defaults->data("nyro.tasks")).array();
    // Four readable tasks, the new one included, come first. The three unread entries follow in
    // the order they had among themselves, at indexes 4, 5 and 6.
    QCOMPARE(saved.size(), 7);
    QCOMPARE(saved.at(1).toObject()["id"], QJsonValue("my-own-id")); // as written
    QCOMPARE(saved.at(1).toObject()["done"], QJsonValue(false));
    QCOMPARE(saved.at(4).toObject()["title"], QJsonValue(QJsonValue::Null)); // the unread ones, untouched
    QCOMPARE(saved.at(5).toObject()["done"], QJsonValue("maybe"));
    QCOMPARE(saved.at(6), QJsonValue("just a line"));
    // The files were not changed through the store, yet they must still hold both entries, with
    // the number 7 as id and the unreadable path in place.
    const QJsonArray files = QJsonDocument::fromJson(*env.defaults->data("nyro.files")).array();
    QCOMPARE(files.size(), 2);
    QCOMPARE(files.at(0).toObject()["id"], QJsonValue(7));
    QCOMPARE(files.at(1).toObject()["path"], QJsonValue(42));

    NyroStore again(env.platform());
    QCOMPARE(again.tasks().size(), 4);
    QCOMPARE(again.tasks().at(1).id, handNamed); // the same id each time the file is read
    // Saving must not have dropped or doubled the unread entries, so the second reading counts the
    // same four.
    QCOMPARE(again.skippedListEntries(), 4);
}

// A large note was rewritten whole on every keystroke. Typing now reaches the file together, at the
// latest a moment later, and at once when the panel closes or the store goes.
void TestStore::typingInTheNoteIsSavedTogether()
{
    NyroTestPlatform env;
    auto recording = std::make_shared<RecordingDefaults>(env.defaults);
    NyroPlatform platform = env.platform();
    platform.defaults = recording;
    auto store = std::make_unique<NyroStore>(platform);
    // Drops the keys written while the store was being built, so that what follows counts the
    // note's writes alone.
    recording->writes.clear();

    // 1 << 20 is 1,048,576 characters, a note large enough that a write for each key would be
    // costly.
    const QString big(1 << 20, u'x');
    QString typed = big;
    for (const char c : QByteArray("hello")) {
        typed += QLatin1Char(c);
        store->setNote(typed);
    }
    QVERIFY(recording->writes.isEmpty());
    // Five calls of setNote end in a single write. The comparison is with the whole list, so five
    // separate writes would fail, and so would a write of any other key.
    QTRY_COMPARE(recording->writes, QStringList{"nyro.note"});
    QCOMPARE(env.defaults->string("nyro.note"), typed);

    // The panel has to be open first, since it is the change from open to closed that forces the
    // pending note out. The check after it does not wait, so the write must happen within
    // setExpanded(false).
    store->setExpanded(true);
    store->setNote(typed + "!");
    store->setExpanded(false); // the panel closes
    QCOMPARE(env.defaults->string("nyro.note"), typed + "!");

    store->setNote(typed + "?");
    // Destroying the store must write the pending note itself, because no event loop runs
    // afterwards to do it. The recorder outlives the store, being held by this test as well.
    store.reset(); // quitting
    // One write for the typed word, one for the closing panel and one for the end of the store.
    QCOMPARE(recording->writes.count("nyro.note"), 3);
    env.reopenDefaults();
    QCOMPARE(env.defaults->string("nyro.note"), typed + "?");
}

// The file edited while Nyro runs used to change the labels at the next save while the picker, `--state`
// and dates kept the old language. As the README says, such an edit now takes effect at the next start.
void TestStore::aLanguageEditedByHandWaitsForTheNextStart()
{
    NyroTestPlatform env;
    env.defaults->setString("nyro.language", "fr");
    env.reopenDefaults();
    NyroStore store(env.platform());
    QCOMPARE(NyroLanguage::currentCode(), QStringLiteral("fr"));

    // The store's own writes from its start must have reached the file before it is edited here.
    // Otherwise the edit could start from old contents or be overtaken by the pending save.
    QTRY_VERIFY(!env.defaults->hasUnsavedChanges());
    QFile file(env.defaultsPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    // The other keys are kept by editing the parsed object and writing all of it back, so the
    // language is the one difference the next save meets.
    root["nyro.language"] = "zh-Hans";
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(root).toJson());
    file.close();
    // Changing an unrelated setting is enough to cause a save. That save has to keep the language
    // found in the file instead of writing back the "fr" known in memory.
    store.setOpenOnHover(false); // Nyro saves, taking in the edit
    QTRY_VERIFY(!env.defaults->hasUnsavedChanges());
    QCOMPARE(env.defaults->string("nyro.language"), QStringLiteral("zh-Hans")); // kept for the next start

    // The settings now say zh-Hans while the running store, the current code and the texts all
    // still say fr. These three have to agree with each other until a restart.
    QCOMPARE(store.languageSelection(), QStringLiteral("fr"));
    QCOMPARE(NyroLanguage::currentCode(), QStringLiteral("fr"));
    QCOMPARE(NyroLanguage::text(QStringLiteral("Settings")), NyroLanguage::text(QStringLiteral("Settings"), "fr"));

    env.reopenDefaults();
    // Building a store puts its stored language in force for the whole process, even though the
    // first store still exists and holds fr.
    NyroStore next(env.platform());
    QCOMPARE(next.languageSelection(), QStringLiteral("zh-Hans"));
    QCOMPARE(NyroLanguage::currentCode(), QStringLiteral("zh-Hans"));
}

void TestStore::settingsSurviveARestart()
{
    NyroTestPlatform env;
    {
        NyroStore store(env.platform());
        // The note is written with a delay, so it is the end of this block, where the store is
        // destroyed, that brings it into the settings in time.
        store.setNote("line one\nline two");
        store.setOpenOnHover(false);
        store.setAppearance("Dark");
        store.setLanguageSelection("ar");
        store.setCompactWidth(300);
        store.setClipboardEnabled(true);
        store.setSecondsSinceHover(1.5);
        store.setTasks({NyroTask{QUuid::createUuid(), "water plants", true}});
        // Not persisted: these come back at their initial values.
        store.setSessionLength(50);
        store.setPinned(true);
    }
    env.reopenDefaults();
    NyroStore store(env.platform());
    QCOMPARE(store.note(), QStringLiteral("line one\nline two"));
    QCOMPARE(store.openOnHover(), false);
    QCOMPARE(store.appearance(), QStringLiteral("Dark"));
    QCOMPARE(store.languageSelection(), QStringLiteral("ar"));
    QCOMPARE(store.compactWidth(), 300);
    QCOMPARE(store.clipboardEnabled(), true);
    QCOMPARE(store.tasks().size(), 1);
    QCOMPARE(store.tasks().first().done, true);
    QCOMPARE(store.secondsSinceHover(), 1.5);
    // 25 and unpinned are the starting values, although 50 and pinned were set before the restart.
    QCOMPARE(store.sessionLength(), 25);
    QCOMPARE(store.pinned(), false);
}

void TestStore::storedCloseDelayOutsideTheSliderIsIgnored_data()
{
    QTest::addColumn<NyroDefaultsValue>("stored");
    QTest::addColumn<double>("expected");
    QTest::newRow("in range") << NyroDefaultsValue(0.7) << 0.7;
    // A whole number is accepted for the delay, whereas the compact width refuses a double.
    QTest::newRow("whole seconds") << NyroDefaultsValue(qint64(2)) << 2.0;
    // Out-of-range values give the default 0.42, not the nearest limit.
    QTest::newRow("too long") << NyroDefaultsValue(45.0) << 0.42;
    QTest::newRow("zero") << NyroDefaultsValue(0.0) << 0.42;
    // Comparisons with NaN are false, so a test of the form "below the least or above the most"
    // would let it pass. The range check has to be one that NaN fails.
    QTest::newRow("not a number") << NyroDefaultsValue(std::numeric_limits<double>::quiet_NaN()) << 0.42;
    QTest::newRow("text") << NyroDefaultsValue(QStringLiteral("1.0")) << 0.42;
}

void TestStore::storedCloseDelayOutsideTheSliderIsIgnored()
{
    // A hand-edited delay of 45 s would leave the panel open for good; 0 would close it under the pointer.
    QFETCH(NyroDefaultsValue, stored);
    QFETCH(double, expected);
    NyroTestPlatform env;
    env.defaults->setObject(NyroStore::secondsSinceHoverKey, stored);
    env.reopenDefaults();
    NyroStore store(env.platform());
    QCOMPARE(store.secondsSinceHover(), expected);
}

void TestStore::presentationOperations()
{
    NyroTestPlatform env;
    NyroStore store(env.platform());
    // The panel starts closed, so this checks that choosing a tab also opens it fully rather than
    // as a preview.
    store.showTab(NyroTab::settings);
    QCOMPARE(store.selectedTab(), NyroTab::settings);
    QVERIFY(!store.preview() && store.expanded());

    store.showPreview(); // ignored while expanded
    QVERIFY(!store.preview() && store.expanded());
    QVERIFY(store.panelIsVisible());

    store.dismissPanel();
    QVERIFY(!store.preview() && !store.expanded() && !store.panelIsVisible());
    // The same call that was ignored while expanded works now, since the panel was dismissed.
    // Preview and expanded are not both true at any step of this test.
    store.showPreview();
    QVERIFY(store.preview() && !store.expanded());
}

void TestStore::musicRefreshRestsWhileCollapsed()
{
    NyroTestPlatform env;
    auto bridge = std::make_shared<FakeMediaBridge>();
    NyroPlatform platform = env.platform();
    // Must be set before the store is built, as the media service makes its first fetch without
    // being asked.
    platform.mediaBridge = bridge;
    NyroStore store(platform);
    const MediaService &media = *store.media();
    QTRY_COMPARE(bridge->fetches, 1);
    QCoreApplication::processEvents(); // the first answer is in
    QVERIFY(media.isResting());
    QCOMPARE(media.refreshTimer().interval(), MediaService::restingRefreshIntervalMs);
    QVERIFY(media.refreshTimer().isActive());

    // Each opening reads the player at once, then every refresh interval; each collapse slows down again.
    const auto opens = {std::function<void()>([&] { store.showPreview(); }),
                        std::function<void()>([&] { store.showTab(NyroTab::media); })};
    int fetches = 1;
    for (const auto &open : opens) {
        open();
        // Checked without processing events in between, so the fetch must start inside the call
        // that opens the panel and not at the next timer tick.
        QCOMPARE(bridge->fetches, ++fetches);
        QVERIFY(!media.isResting());
        QCOMPARE(media.refreshTimer().interval(), MediaService::refreshIntervalMs);
        QVERIFY(media.refreshTimer().isActive());
        // Lets the answer arrive before the panel closes, so that each round starts with no fetch
        // left open.
        QCoreApplication::processEvents();
        store.dismissPanel();
        QVERIFY(media.isResting());
        QCOMPARE(media.refreshTimer().interval(), MediaService::restingRefreshIntervalMs);
        // Closing slows the timer but must not itself cause a fetch.
        QCOMPARE(bridge->fetches, fetches);
    }
}

void TestStore::compactSize_data()
{
    QTest::addColumn<bool>("notch");
    QTest::addColumn<bool>("download");
    QTest::addColumn<bool>("activityShown");
    QTest::addColumn<QSizeF>("expected");
    // One activity widens the notch from 185 to 373, that is by 188, and leaves its height at 32.
    // With no activity, or with activities switched off, the size is exactly that of the notch.
    QTest::newRow("notch, one download") << true << true << true << QSizeF(373, 32);
    QTest::newRow("notch, nothing going on") << false << false << true << QSizeF(240, 40);
    QTest::newRow("notch, no activity") << true << false << true << QSizeF(185, 32);
    QTest::newRow("notch, activity switched off") << true << true << false << QSizeF(185, 32);
    // Without a notch the size is the default compact width of 240 by 40, and a download does not
    // change it.
    QTest::newRow("no notch, download") << false << true << true << QSizeF(240, 40);
}

void TestStore::compactSize()
{
    QFETCH(bool, notch);
    QFETCH(bool, download);
    QFETCH(bool, activityShown);
    QFETCH(QSizeF, expected);
    NyroTestPlatform env;
    NyroStore store(env.platform());
    if (notch)
        store.setNativeNotchSize(QSizeF(185, 32));
    // The final true marks the download as one that counts as an activity; an entry with false
    // there is left out, as the test of the activities' order shows.
    if (download)
        store.setDownloads({NyroDownload{"/d/x.part", "x.part", env.clock->now(), true}});
    store.setShowNotchActivity(activityShown);
    QCOMPARE(store.compactSize(), expected);
}

void TestStore::calendarActivityWindow()
{
    NyroTestPlatform env;
    // Access and events are set before the store is built, because it reads the calendar at its
    // start.
    env.eventStore->state = NyroEventStore::Access::FullAccess;
    const QDateTime now = env.clock->now();
    const auto event = [&](qint64 startOffset, bool allDay) {
        return NyroEventStore::Occurrence{QUuid::createUuid().toString(), "e", now.addSecs(startOffset),
                                          now.addSecs(startOffset + 1800), allDay, {}};
    };
    // None of these may count: one starts exactly an hour from now, one began a second ago, and
    // one starts in ten minutes but lasts all day.
    env.eventStore->stored = {event(3600, false), event(-1, false), event(600, true)};
    NyroStore store(env.platform());
    QVERIFY(store.notchActivities().isEmpty());
    // The events at 600 s and at 0 s count, the one at 3600 s does not, which gives 2. An event
    // starting at this very moment is thus inside the window, and one a full hour away is outside.
    env.eventStore->stored = {event(3600, false), event(600, false), event(0, false)};
    // Replacing the stored events does not reach the store by itself; it has to be told to read
    // them again.
    store.refreshCalendar();
    QCOMPARE(store.notchActivities(), QList<NotchActivity>{NotchActivity::calendar(2)});

    // The tab stepped two weeks ahead shows other events; what is coming up today stays.
    store.setCalendarVisibleStart(now.addDays(14));
    QVERIFY(store.calendarEvents().isEmpty());
    QCOMPARE(store.notchActivities(), QList<NotchActivity>{NotchActivity::calendar(2)});
    // All three are upcoming, including the one an hour away, which the notch leaves out. The two
    // use different windows, and neither follows the week shown in the tab.
    QCOMPARE(store.upcomingEvents().size(), 3);
}

// "Upcoming" is what has not yet ended, from now to the end of the seventh day from today.
void TestStore::upcomingEventsAreThoseNotYetEnded()
{
    NyroTestPlatform env;
    env.eventStore->state = NyroEventStore::Access::FullAccess;
    const QDateTime now = env.clock->now(); // 09:00 on a Monday
    const auto event = [&](const QString &name, qint64 start, qint64 end) {
        return NyroEventStore::Occurrence{name, name, now.addSecs(start), now.addSecs(end), false, {}};
    };
    // With now at 09:00, an event whose end equals now already counts as ended, while one that
    // began ten minutes ago and still runs is kept. Six days on is Sunday, the seventh day counted
    // from Monday; eight days on is past that.
    env.eventStore->stored = {event("ended at eight", -7200, -3600), event("ends now", -1800, 0),
                              event("running", -600, 600), event("later today", 3600, 7200),
                              event("in six days", 6 * 86400, 6 * 86400 + 60), event("in eight days", 8 * 86400, 8 * 86400 + 60)};
    NyroStore store(env.platform());
    QStringList names;
    for (const NyroEvent &e : store.upcomingEvents())
        names << e.name;
    QCOMPARE(names, (QStringList{"running", "later today", "in six days"}));
    // Six events are stored, and the one in eight days is the one that falls outside the week
    // shown.
    QCOMPARE(store.calendarEvents().size(), 5); // the week shown still lists the day's past events
}

void TestStore::activitiesInOrderAndSwitchedOff()
{
    NyroTestPlatform env;
    QTemporaryDir dir;
    NyroStore store(env.platform());
    // One of the two tasks is done, so the count expected below is 1.
    store.setTasks({{QUuid::createUuid(), "a", true}, {QUuid::createUuid(), "b", false}});
    store.setFiles({{QUuid::createUuid(), dir.path()}});
    // The second download has its flag set to false and is not counted, which gives downloads(1).
    store.setDownloads({{"/d/a.crdownload", "a.crdownload", {}, true}, {"/d/b", "b", {}, false}});
    store.setIsTimerRunning(true);
    // The order is fixed as focus, downloads, shelf, tasks. It does not follow the order of the
    // calls above, where tasks were set first and the timer last.
    QCOMPARE(store.notchActivities(), (QList<NotchActivity>{NotchActivity::focus(), NotchActivity::downloads(1),
                                                            NotchActivity::shelf(1), NotchActivity::tasks(1)}));
    // With no open task left, the activity has to disappear rather than stay with a count of zero.
    store.setTasks({{QUuid::createUuid(), "a", true}});
    QVERIFY(!store.notchActivities().contains(NotchActivity::tasks(0)));
    store.setShowNotchActivity(false);
    QVERIFY(store.notchActivities().isEmpty());
}

void TestStore::sessionLengthOnlyMovesAStoppedTimer()
{
    NyroTestPlatform env;
    NyroStore store(env.platform());
    store.setSessionLength(50);
    QCOMPARE(store.secondsRemaining(), 3000);
    store.setIsTimerRunning(true);
    store.setSecondsRemaining(1234);
    // Would give 600 seconds if the timer were stopped. While it runs, the time left must not
    // jump.
    store.setSessionLength(10);
    QCOMPARE(store.secondsRemaining(), 1234);
}

void TestStore::equalAssignmentsStillRunTheirEffect()
{
    NyroTestPlatform env;
    NyroStore store(env.platform());
    int rebuilt = 0;
    store.onLanguageChanged = [&] { ++rebuilt; };
    QSignalSpy spy(&store, &NyroStore::languageSelectionChanged);
    // Assigns the value already in force. The callback and the signal must both come, so the
    // setter may not return early on an equal value.
    store.setLanguageSelection(store.languageSelection());
    QCOMPARE(rebuilt, 1);
    QCOMPARE(spy.count(), 1);

    // Removing the key first makes the write visible: an equal assignment has to put it back into
    // the settings.
    env.defaults->remove("nyro.hover");
    store.setOpenOnHover(store.openOnHover());
    QCOMPARE(env.defaults->boolean("nyro.hover"), true);
}

void TestStore::isLightFollowsTheChoice()
{
    NyroTestPlatform env;
    NyroStore store(env.platform());
    store.setAppearance("Light");
    QVERIFY(store.isLight());
    store.setAppearance("Dark");
    QVERIFY(!store.isLight());
}

void TestStore::loginItemFollowsTheSetting()
{
    NyroTestPlatform env;
    // The login entry lies inside the test's own folder, so the real autostart folder of the
    // session is not touched.
    const QString entry = env.dir.filePath("autostart/nyro.desktop");
    NyroStore store(env.platform());
    QVERIFY(!store.startAtLogin());
    store.setStartAtLogin(true);
    QVERIFY(QFile::exists(entry));
    QVERIFY(env.loginItem->isEnabled());
    QFile written(entry);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // The icon by the name it is installed under, or the session shows none at login.
    const QByteArray icon = "Icon=" + QFileInfo(QStringLiteral(NYRO_SOURCE_DIR "/resources/linux/com.dalmerot.Nyro.desktop"))
                                          .completeBaseName().toUtf8() + '\n';
    QVERIFY2(written.readAll().contains(icon), icon.constData());
    {
        NyroStore second(env.platform()); // read from the entry at start
        QVERIFY(second.startAtLogin());
    }
    store.setStartAtLogin(false);
    QVERIFY(!QFile::exists(entry));
}

void TestStore::loginEntrySwitchedOffByHandIsHonoured_data()
{
    QTest::addColumn<QByteArray>("switchedOff");
    // Two keys can each switch an entry off while its file stays in place, so the presence of the
    // file alone does not mean that it is enabled.
    QTest::newRow("Hidden") << QByteArray("Hidden=true");
    QTest::newRow("GNOME's own switch") << QByteArray("X-GNOME-Autostart-enabled=false");
}

// Starting Nyro used to delete an entry the person had switched off in their desktop's settings.
void TestStore::loginEntrySwitchedOffByHandIsHonoured()
{
    QFETCH(QByteArray, switchedOff);
    NyroTestPlatform env;
    const QString entry = env.dir.filePath("autostart/nyro.desktop");
    const QByteArray byHand = "[Desktop Entry]\nType=Application\nName=Dalmerot Nyro\nExec=nyro\n" + switchedOff + "\n";
    QDir().mkpath(QFileInfo(entry).absolutePath());
    {
        QFile file(entry);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(byHand);
    }
    NyroStore store(env.platform());
    QVERIFY(!store.startAtLogin());
    {
        QFile file(entry);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Compared byte for byte: reading the state at start must leave the person's entry exactly
        // as it was.
        QCOMPARE(file.readAll(), byHand);
    }
    // An explicit choice in the application does override the hand-made switch. Turning it off
    // again then removes the file, as no system entry is involved here.
    store.setStartAtLogin(true);
    QVERIFY(env.loginItem->isEnabled());
    store.setStartAtLogin(false);
    QVERIFY(!QFile::exists(entry));

    // With a system entry of the same name, switching off hides it rather than removing ours.
    NyroAutostartLoginItem withSystemEntry(entry, QStringLiteral("/usr/bin/nyro"), {QStringLiteral("/etc/xdg/autostart/nyro.desktop")});
    // An empty optional is the result of a call that succeeded.
    QCOMPARE(withSystemEntry.setEnabled(true), std::nullopt);
    QCOMPARE(withSystemEntry.setEnabled(false), std::nullopt);
    QVERIFY(QFile::exists(entry));
    QVERIFY(!withSystemEntry.isEnabled());
}


// The list as a person may have written it by hand into the settings file.
void TestStore::ignoredPlayersFromTheFile_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QStringList>("expected");
    // Empty bytes mean that no settings file is written at all, so the store starts without the
    // key.
    QTest::newRow("absent") << QByteArray() << QStringList();
    QTest::newRow("names") << QByteArray(R"(["firefox", "Chromium"])") << QStringList{"firefox", "Chromium"};
    QTest::newRow("blanks, repeats, other kinds")
        << QByteArray(R"([" mpv ", "", "MPV", 3, null, ["x"], "vlc"])") << QStringList{"mpv", "vlc"};
    // A single text is not taken as a list of one name.
    QTest::newRow("not a list") << QByteArray(R"("firefox")") << QStringList();
    QTest::newRow("a record") << QByteArray(R"({"firefox": true})") << QStringList();
}

void TestStore::ignoredPlayersFromTheFile()
{
    QFETCH(QByteArray, stored);
    QFETCH(QStringList, expected);
    NyroTestPlatform env;
    if (!stored.isEmpty()) {
        QDir().mkpath(QFileInfo(env.defaultsPath()).path());
        QFile file(env.defaultsPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\"nyro.ignoredPlayers\": " + stored + "}");
        file.close();
        env.reopenDefaults();
    }
    auto bridge = std::make_shared<FakeMediaBridge>();
    NyroPlatform platform = env.platform();
    platform.mediaBridge = bridge;
    NyroStore store(platform);
    QCOMPARE(store.ignoredPlayers(), expected);
    // The bridge must receive the cleaned list while the store is being built, not just after a
    // later change.
    QCOMPARE(bridge->ignoredNames, expected);
}

void TestStore::ignoredPlayersAreSavedAsAPlainList()
{
    NyroTestPlatform env;
    auto bridge = std::make_shared<FakeMediaBridge>();
    NyroPlatform platform = env.platform();
    platform.mediaBridge = bridge;
    {
        NyroStore store(platform);
        QSignalSpy spy(&store, &NyroStore::ignoredPlayersChanged);
        // The first spelling wins: " Firefox " is trimmed and kept, and "firefox" is then its
        // repeat. The whole assignment gives one signal, however many names were dropped.
        store.setIgnoredPlayers({" Firefox ", "firefox", "", "mpv"});
        QCOMPARE(spy.count(), 1);
        QCOMPARE(store.ignoredPlayers(), (QStringList{"Firefox", "mpv"}));
        QCOMPARE(bridge->ignoredNames, (QStringList{"Firefox", "mpv"}));
    }
    env.reopenDefaults();
    QFile file(env.defaultsPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonValue saved = QJsonDocument::fromJson(file.readAll()).object().value("nyro.ignoredPlayers");
    // The list is stored as a bare JSON array, without a wrapper naming its kind, and in its
    // cleaned form. This is the same shape that is read from a hand-edited file.
    QCOMPARE(saved, QJsonValue(QJsonArray{"Firefox", "mpv"}));
    // platform still holds the settings object from before the reopening. Without this line the
    // new store would read from that one, not from what the file contains.
    platform.defaults = env.defaults;
    NyroStore store(platform);
    QCOMPARE(store.ignoredPlayers(), (QStringList{"Firefox", "mpv"}));
}

QTEST_MAIN(TestStore)
#include "tst_store.moc"
