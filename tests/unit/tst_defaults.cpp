/*
 * Tests a settings store that keeps values of several kinds under text keys in a single JSON file.
 * Setters change the value in memory and leave the writing for later, while sync() writes at once
 * and returns whether that worked. Most tests therefore save through one object and then look at
 * the file through a second object or as raw JSON, so that a value held only in memory cannot
 * pass. The rest prepare or damage the file by hand, kill a writing process or fill the disk, and
 * check that no earlier content is lost.
 */
#include "platform/linux/config/NyroJsonDefaults.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "SmallDisk.h"

namespace {
// Replaces the whole file, making its folder if needed. The QFile closes on return, so the bytes
// are in place before a store opens the path.
void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}
} // namespace

// The slots share no state: each makes its own folder or disk and its own store, so they can run
// alone or in any order. A slot ending in _data supplies the rows for the slot of the same name.
class TestDefaults : public QObject {
    Q_OBJECT
private slots:
    void kindsAreKeptApart();
    void boolForKeyConverts_data();
    void boolForKeyConverts();
    void unreadableFileIsSetAside_data();
    void unreadableFileIsSetAside();
    void setAsideNeverOverwrites();
    void unknownEntriesSurviveASave();
    void writesAreCoalescedAndAtomic();
    void killedWriterLeavesAWholeFile();
    void plainValuesAPersonCanEdit();
    void earlierWrappedFormIsRead();
    void changesMadeByHandWhileRunningAreKept();
    void aFullDiskKeepsTheOldFile();
};

void TestDefaults::kindsAreKeptApart()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("d.json");
    {
        // The inner block destroys the writing store before the file is opened again, so the reads
        // below get what was saved.
        NyroJsonDefaults d(path);
        d.setString("s", "false");
        d.setBool("b", false);
        d.setInteger("i", 240);
        d.setDouble("f", 240.5);
        // The length is given because the first byte is zero, which would end a C string. The five
        // bytes are not valid JSON as a whole, although they end in "[1]", and must come back
        // unchanged.
        d.setData("bytes", QByteArray("\0\xff[1]", 5));
        QVERIFY(d.sync());
    }
    NyroJsonDefaults d(path);
    QCOMPARE(d.boolean("s"), std::nullopt); // the text "false" is no boolean
    QCOMPARE(d.boolean("b"), false);
    QCOMPARE(d.integer("i"), 240);
    QCOMPARE(d.integer("f"), std::nullopt); // a fraction is no integer
    QCOMPARE(d.string("bytes"), std::nullopt);
    QCOMPARE(d.data("bytes"), QByteArray("\0\xff[1]", 5));
    // The separation is not complete: a number may be read as text, while the text "false" above
    // is not read as a boolean.
    QCOMPARE(d.string("i"), QStringLiteral("240"));
    QCOMPARE(d.object("absent"), std::nullopt);
}

// boolForKey() converts where boolean() refuses. Numbers and texts such as "YES" or "7" count as
// true, and whatever cannot be converted gives false, never an error.
void TestDefaults::boolForKeyConverts_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("expected");
    // Empty bytes stand for a missing key; the test then writes an object without any entry.
    QTest::newRow("absent") << QByteArray() << false;
    QTest::newRow("true") << QByteArray(R"(true)") << true;
    QTest::newRow("integer 1") << QByteArray(R"(1)") << true;
    QTest::newRow("integer 0") << QByteArray(R"(0)") << false;
    QTest::newRow("text YES") << QByteArray(R"("YES")") << true;
    QTest::newRow("text false") << QByteArray(R"("false")") << false;
    QTest::newRow("text 7") << QByteArray(R"("7")") << true;
    QTest::newRow("bytes") << QByteArray(R"({"data":"AQ=="})") << false;
    QTest::newRow("wrapped, as earlier versions wrote") << QByteArray(R"({"bool":true})") << true;
}

void TestDefaults::boolForKeyConverts()
{
    QFETCH(QByteArray, stored);
    QFETCH(bool, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath("d.json");
    // For example, a stored 1 becomes {"k":1}, so each row holds just the JSON of the value.
    write(path, stored.isEmpty() ? QByteArray("{}") : "{\"k\":" + stored + "}");
    QCOMPARE(NyroJsonDefaults(path).boolForKey("k"), expected);
}

void TestDefaults::unreadableFileIsSetAside_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    // Cut off in the middle of a text, as an interrupted write might leave it.
    QTest::newRow("truncated") << QByteArray(R"({"nyro.note":{"string":"hal)");
    QTest::newRow("not json") << QByteArray("nyro.note = hello\n");
    // This is valid JSON, but the root must be an object with keys, so an array is treated as
    // unreadable too.
    QTest::newRow("array") << QByteArray(R"([{"bool":true}])");
    // The explicit length keeps the leading zero byte; without it this row would be the same as
    // the empty one.
    QTest::newRow("binary") << QByteArray("\x00\x01\x02\xff", 4);
}

void TestDefaults::unreadableFileIsSetAside()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath("nyro/defaults.json");
    write(path, content);

    NyroJsonDefaults d(path);
    QCOMPARE(d.object("nyro.note"), std::nullopt);
    // The store has already moved the bad file when its constructor returns, and it reports the
    // new name.
    QCOMPARE(d.setAsidePath(), path + ".unreadable");
    QFile aside(d.setAsidePath());
    QVERIFY(aside.open(QIODevice::ReadOnly));
    QCOMPARE(aside.readAll(), content);

    // Setting the file aside leaves the store usable: it starts empty and can save under the usual
    // path.
    d.setString("nyro.note", "fresh");
    QVERIFY(d.sync());
    QCOMPARE(NyroJsonDefaults(path).string("nyro.note"), QStringLiteral("fresh"));
}

void TestDefaults::setAsideNeverOverwrites()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.json");
    write(path, "first");
    // This temporary store exists only to move "first" to the plain .unreadable name, so that the
    // name is taken when "second" has to be moved.
    NyroJsonDefaults(path).sync();
    write(path, "second");
    NyroJsonDefaults again(path);
    QCOMPARE(again.setAsidePath(), path + ".unreadable-1");
    QFile first(path + ".unreadable");
    QVERIFY(first.open(QIODevice::ReadOnly));
    QCOMPARE(first.readAll(), QByteArray("first"));
}

void TestDefaults::unknownEntriesSurviveASave()
{
    // Values of a shape this version does not read are kept, so nothing the user had is lost.
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.json");
    // Three shapes: a null, a wrapper whose content does not fit its kind, and a wrapped text that
    // can be read.
    write(path, R"({"nyro.hover":null,"future":{"bool":[1,2]},"nyro.note":{"string":"keep"}})");
    {
        NyroJsonDefaults d(path);
        QCOMPARE(d.object("nyro.hover"), std::nullopt);
        // One odd entry does not make the file unreadable. Only a root that cannot be used leads
        // to setting it aside.
        QCOMPARE(d.setAsidePath(), QString());
        // Changing another key makes the store write the whole file again, which is when entries
        // it cannot read could get lost.
        d.setBool("nyro.clipboard", true);
        QVERIFY(d.sync());
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    QCOMPARE(root.value("future").toObject().value("bool").toArray().size(), 2);
    QVERIFY(root.contains("nyro.hover") && root.value("nyro.hover").isNull());
    // The wrapped text has been saved in plain form, with the same value.
    QCOMPARE(root.value("nyro.note").toString(), QStringLiteral("keep"));
    QCOMPARE(root.value("nyro.clipboard").toBool(), true);
}

void TestDefaults::writesAreCoalescedAndAtomic()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.json");
    NyroJsonDefaults d(path);
    d.setInteger("a", 1);
    d.setInteger("a", 2);
    QVERIFY(!QFile::exists(path)); // written when the event loop turns, once
    QTRY_VERIFY(QFile::exists(path));
    // Both changes were made before the event loop ran, so the file holds the later one, 2.
    QCOMPARE(NyroJsonDefaults(path).integer("a"), 2);
    // The settings file must be alone in the folder, with no temporary file left from writing.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({"defaults.json"}));
}

void TestDefaults::killedWriterLeavesAWholeFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.json");
    // All rounds use the same file, so each writer starts from what the killed one before it left.
    for (int round = 0; round < 6; ++round) {
        QProcess writer;
        writer.start(QStringLiteral(NYRO_TEST_TOOLS_DIR "/nyro_defaults_writer"), {path});
        // Waits for the writer's first output, so the delay below counts from a running process
        // and not from its start.
        QVERIFY(writer.waitForReadyRead(10000));
        // The waits are 60, 77, 94, 111, 128 and 145 ms, so the kills fall at different moments of
        // the writing.
        QTest::qWait(60 + round * 17);
        // On Linux this is SIGKILL, which the writer cannot catch, so it has no chance to finish
        // or tidy up.
        writer.kill();
        writer.waitForFinished();
        NyroJsonDefaults reread(path);
        // An empty path means the file could be read and was not set aside.
        QCOMPARE(reread.setAsidePath(), QString());
        QVERIFY(reread.string("nyro.note").has_value());
    }
}

namespace {
// Reads the file without going through the store. A file that cannot be opened or parsed gives an
// empty object, so the caller's comparisons fail on missing values.
QJsonObject readRoot(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}
} // namespace

void TestDefaults::plainValuesAPersonCanEdit()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.json");
    const QByteArray tasks = R"([{"id":"6C1F0E2A-1B7B-4F0C-9E53-4A1D8E0C7B11","title":"Call","done":false}])";
    {
        NyroJsonDefaults d(path);
        d.setBool("nyro.hover", false);
        d.setInteger("nyro.compactWidth", 240);
        d.setString("nyro.note", "line one\nline two");
        // Handed over as bytes, but since they hold a JSON array they are to appear in the file as
        // a real array that can be edited, and not as encoded text.
        d.setData("nyro.tasks", tasks);
        QVERIFY(d.sync());
    }
    const QJsonObject root = readRoot(path);
    QCOMPARE(root.value("nyro.hover"), QJsonValue(false));
    QCOMPARE(root.value("nyro.compactWidth"), QJsonValue(240));
    QCOMPARE(root.value("nyro.note"), QJsonValue("line one\nline two"));
    QVERIFY(root.value("nyro.tasks").isArray());
    QCOMPARE(root.value("nyro.tasks").toArray().at(0).toObject().value("title"), QJsonValue("Call"));
    // And back, as the same bytes of JSON the store wrote.
    QCOMPARE(QJsonDocument::fromJson(*NyroJsonDefaults(path).data("nyro.tasks")), QJsonDocument::fromJson(tasks));
}

void TestDefaults::earlierWrappedFormIsRead()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.json");
    const QByteArray files = R"([{"id":"6C1F0E2A-1B7B-4F0C-9E53-4A1D8E0C7B11","path":"/tmp"}])";
    // In this form each value sits in an object that names its kind, and bytes are stored as
    // Base64.
    write(path, R"({"nyro.hover":{"bool":false},"nyro.compactWidth":{"integer":300},"nyro.note":{"string":"n"},)"
                R"("nyro.files":{"data":")" + files.toBase64() + R"("}})");
    {
        NyroJsonDefaults d(path);
        QCOMPARE(d.boolean("nyro.hover"), false);
        QCOMPARE(d.integer("nyro.compactWidth"), 300);
        QCOMPARE(d.string("nyro.note"), QStringLiteral("n"));
        QCOMPARE(d.data("nyro.files"), files);
        // A change to one unrelated key is enough to have all the others rewritten.
        d.setBool("nyro.clipboard", true);
        QVERIFY(d.sync());
    }
    // The next save writes the plain form.
    const QJsonObject root = readRoot(path);
    QCOMPARE(root.value("nyro.hover"), QJsonValue(false));
    // The bytes were Base64 before; as they hold JSON, they are now a readable array.
    QCOMPARE(root.value("nyro.files").toArray().at(0).toObject().value("path"), QJsonValue("/tmp"));
}

// Someone edits the file while Nyro runs; Nyro's next save of another key must not undo their edit.
void TestDefaults::changesMadeByHandWhileRunningAreKept()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.json");
    NyroJsonDefaults d(path);
    d.setBool("nyro.hover", true);
    d.setString("nyro.note", "draft");
    d.setInteger("nyro.compactWidth", 240);
    QVERIFY(d.sync());

    QTest::qWait(20); // a modification time of its own
    // The hand edit turns hover off, changes the width from 240 to 300 and adds a key, but leaves
    // the note alone.
    write(path, R"({"nyro.hover":false,"nyro.note":"draft","nyro.compactWidth":300,"nyro.extra":"mine"})");
    // The store still holds the old hover and width in memory. Saving must take those from the
    // file and replace only the note, the one key changed here since the last save.
    d.setString("nyro.note", "draft, edited in Nyro");
    QVERIFY(d.sync());

    const QJsonObject root = readRoot(path);
    QCOMPARE(root.value("nyro.hover"), QJsonValue(false));
    QCOMPARE(root.value("nyro.compactWidth"), QJsonValue(300));
    QCOMPARE(root.value("nyro.extra"), QJsonValue("mine"));
    QCOMPARE(root.value("nyro.note"), QJsonValue("draft, edited in Nyro"));

    // A hand edit left broken is kept aside, not overwritten.
    QTest::qWait(20);
    write(path, R"({"nyro.hover": fal)");
    d.setString("nyro.note", "again");
    QVERIFY(d.sync());
    // The damage is found while saving and not only when a store is opened.
    QCOMPARE(d.setAsidePath(), path + ".unreadable");
    QCOMPARE(readRoot(path).value("nyro.note"), QJsonValue("again"));
    // With nothing to read in the broken file, the store writes the values it last knew. Hover is
    // false because the earlier hand edit was taken over; the true set at the start would be
    // wrong.
    QCOMPARE(readRoot(path).value("nyro.hover"), QJsonValue(false));
}


// On a full disk a save must fail as a whole and say so: the file in place stays as it was (with Qt's
// buffered writes a small save once committed an empty file), and once there is room again the
// newest state is written without waiting for another change.
void TestDefaults::aFullDiskKeepsTheOldFile()
{
    SmallDisk disk;
    SKIP_UNLESS_MOUNTED(disk);
    const QString path = disk.filePath("nyro/defaults.json");
    NyroJsonDefaults d(path);
    // A short retry time lets the recovery below happen well within the time QTRY_VERIFY waits.
    d.setRetryMs(100);
    int told = 0;
    // Counts the calls of the handler, which should come when saving starts to fail and when it
    // works again, not at each attempt.
    d.setSaveStateHandler([&told] { ++told; });
    d.setString("nyro.note", "first");
    d.setData("nyro.tasks", R"([{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","title":"Call Ada","done":false}])");
    QVERIFY(d.sync());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The exact bytes of the last good save, against which the file is compared after each failed
    // one.
    const QByteArray before = file.readAll();
    file.close();

    disk.fill();
    d.setString("nyro.note", "second"); // a small save, written on the writer thread
    QTRY_VERIFY(d.saveFailing());
    QCOMPARE(told, 1);
    // Opened anew for each comparison: if a save had put another file in place, a handle kept open
    // would still show the old one.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    file.close();
    QVERIFY(!d.sync()); // and the same on the calling thread
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    file.close();
    // A failed save must also remove whatever it had begun to write next to the settings.
    QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files), QStringList({"defaults.json"}));

    disk.makeRoom();
    QTRY_VERIFY(!d.saveFailing()); // tried again by itself
    // One call for the failure and one for the recovery; the failed sync() in between added none.
    QCOMPARE(told, 2);
    NyroJsonDefaults reread(path);
    // The text set while the disk was full has arrived without another setter or sync() call.
    QCOMPARE(reread.string("nyro.note"), QString("second"));
    QVERIFY(reread.data("nyro.tasks")->contains("Call Ada"));
}

// Runs with a QCoreApplication, which needs no display but provides the event loop for delayed
// writes and retries.
QTEST_GUILESS_MAIN(TestDefaults)
#include "tst_defaults.moc"
