/*
 * Tests the shelf, the store's list of at most thirty files, newest first, against real files in a
 * temporary folder. ShelfFixture creates the files and builds the store; a test changes the list
 * through the store and then compares the names in order, the list decoded from the saved
 * settings, or the number of filesChanged signals. An add or a removal publishes once, however
 * many paths it brings and even if the list stays as it was. Signal spies are set up after the
 * shelf has been filled, so that filling it is not counted.
 */
#include "core/NyroStore.h"
#include "NyroTestPlatform.h"
#include "RecordingWorkspace.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

namespace {
// Rows name files by letter; "!" before a name means the path is given but nothing is there.
constexpr QChar missingMark = u'!';

// A store over real files in a temporary folder, with a workspace that records what it was asked.
struct ShelfFixture {
    NyroTestPlatform env;
    QTemporaryDir files;
    std::shared_ptr<RecordingWorkspace> workspace = std::make_shared<RecordingWorkspace>();
    // Declared last, so it is destroyed before the settings, files and workspace it was built on.
    std::unique_ptr<NyroStore> store;

    ShelfFixture()
    {
        NyroPlatform platform = env.platform();
        platform.workspace = workspace;
        store = std::make_unique<NyroStore>(platform);
    }

    QString path(const QString &name) const { return files.filePath(name); }

    // The path for a row's name, creating the file unless the name is marked missing.
    QString make(const QString &name) const
    {
        if (name.startsWith(missingMark))
            return path(name.mid(1));
        QFile file(path(name));
        file.open(QIODevice::WriteOnly);
        // The full path, as given to the constructor. The destructor closes the file, which stays
        // empty; making the same name twice gives the same path.
        return file.fileName();
    }

    QStringList make(const QStringList &names) const
    {
        QStringList paths;
        for (const QString &name : names)
            paths << make(name);
        return paths;
    }

    QStringList shelvedNames() const
    {
        QStringList names;
        for (const NyroFile &file : store->files())
            names << QFileInfo(file.path).fileName();
        return names;
    }

    // Reads the list back from the saved settings, past the store's own copy. Missing data and a
    // list that cannot be decoded both come out as empty, so a test about whether anything was
    // saved has to look at the raw bytes.
    QList<NyroFile> stored() const
    {
        return NyroRecordCoding::decodeFiles(env.defaults->data(NyroStore::filesKey).value_or(QByteArray()))
            .value_or(QList<NyroFile>());
    }
};

QStringList numbered(const QString &prefix, int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << prefix + QString::number(i);
    return names;
}
} // namespace

class TestShelf : public QObject {
    Q_OBJECT
private slots:
    void addFiles_data();
    void addFiles();
    void readdedEntryKeepsItsPlaceAndId();
    void textsThatAreNotPathsAreSkipped_data();
    void textsThatAreNotPathsAreSkipped();
    void oddNamesAreShelvedAsTheyAre();
    void pathVanishingBeforeTheAddIsSkipped();
    void aThousandFilesKeepTheNewestThirty();
    void emptyCallStillSaves();
    void shelfSurvivesARestart();
    void removeFile();
    void removingAnUnknownEntryStillPublishes();
    void openFileOpensTheFileUrl();
    void picker_data();
    void picker();
};

void TestShelf::addFiles_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("each new path goes to the front") << QStringList{} << QStringList{"a", "b", "c"}
                                                     << QStringList{"c", "b", "a"};
    // Paths are put at the front one by one, so the call's last path ends up first: a, then b,
    // gives b, a, x, y.
    QTest::newRow("new paths before the old entries")
        << QStringList{"x", "y"} << QStringList{"a", "b"} << QStringList{"b", "a", "x", "y"};
    QTest::newRow("shelved path keeps its place")
        << QStringList{"x", "y", "z"} << QStringList{"z", "a"} << QStringList{"a", "x", "y", "z"};
    QTest::newRow("duplicate inside one call added once")
        << QStringList{} << QStringList{"a", "b", "a"} << QStringList{"b", "a"};
    QTest::newRow("missing path skipped") << QStringList{"x"} << QStringList{"!gone", "a"}
                                          << QStringList{"a", "x"};
    QTest::newRow("nothing but missing paths") << QStringList{"x"} << QStringList{"!gone"} << QStringList{"x"};

    // 28 shelved, 3 added: 30 remain, the newest first and the oldest one dropped.
    const QStringList old = numbered("old", 28);
    // old27 is the one that goes: mid(0, 27) is old0 to old26.
    QTest::newRow("capped at thirty") << old << QStringList{"a", "b", "c"}
                                      << (QStringList{"c", "b", "a"} + old.mid(0, 27));
    QTest::newRow("more than thirty new in one call")
        << QStringList{"x"} << numbered("n", 32)
        << [] {
               // Of n0 to n31 the first two fall out, and the reversal puts n31 at the front. "x",
               // being older than all of them, is dropped too.
               QStringList newest = numbered("n", 32).mid(2);
               std::reverse(newest.begin(), newest.end());
               return newest;
           }();
}

void TestShelf::addFiles()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, added);
    QFETCH(QStringList, expected);

    ShelfFixture f;
    // The existing shelf in list order: add oldest last, one at a time, so it ends up as given.
    for (auto it = before.crbegin(); it != before.crend(); ++it)
        f.store->addFiles({f.make(*it)});
    QCOMPARE(f.shelvedNames(), before);

    QSignalSpy published(f.store.get(), &NyroStore::filesChanged);
    f.store->addFiles(f.make(added));

    QCOMPARE(f.shelvedNames(), expected);
    QCOMPARE(published.count(), 1);
    QCOMPARE(f.stored(), f.store->files());
}

void TestShelf::readdedEntryKeepsItsPlaceAndId()
{
    ShelfFixture f;
    f.store->addFiles(f.make(QStringList{"a", "b"}));
    const QList<NyroFile> before = f.store->files();

    // The file exists and its path is shelved, so neither a new id nor a move to the front may
    // follow.
    f.store->addFiles({f.path("a")});

    QCOMPARE(f.store->files(), before); // ids included
}

void TestShelf::textsThatAreNotPathsAreSkipped_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("relative") << QStringLiteral("a");
    // %1 becomes the absolute path of a file that exists, so these texts are refused for their
    // form and not for a missing file.
    QTest::newRow("file URL") << QStringLiteral("file://%1");
    QTest::newRow("web URL") << QStringLiteral("https://example.org%1");
}

void TestShelf::textsThatAreNotPathsAreSkipped()
{
    QFETCH(QString, text);
    ShelfFixture f;
    const QString existing = f.make(QStringLiteral("a"));
    // The relative row names a file that exists relative to the working folder.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(f.files.path());
    const QString given = text.contains(QStringLiteral("%1")) ? text.arg(existing) : text;

    f.store->addFiles({given});
    // The working folder belongs to the whole process. It is put back before the check, since a
    // failing QVERIFY returns at once.
    QDir::setCurrent(previous);

    QVERIFY(f.store->files().isEmpty());
}

void TestShelf::oddNamesAreShelvedAsTheyAre()
{
    ShelfFixture f;
    const QString composed = QStringLiteral("caf\u00e9");
    const QString decomposed = QStringLiteral("cafe\u0301");
    // Seven names and the folder make eight entries, well below thirty, so none is dropped by the
    // cap. 255 bytes is the longest name common Linux file systems take.
    const QStringList names = {
        QStringLiteral("with spaces .txt"), QStringLiteral("line\nbreak"), QStringLiteral("-leading dash"),
        QString(255, u'x'), QStringLiteral("quote\" and \\ backslash"), composed,
        // On Linux these are two different files; both belong on the shelf.
        decomposed};
    const QStringList paths = f.make(names);
    // A folder is shelved like a file.
    QVERIFY(QDir(f.files.path()).mkdir(QStringLiteral("folder")));

    f.store->addFiles(paths + QStringList{f.path("folder")});

    QCOMPARE(f.store->files().size(), names.size() + 1);
    QCOMPARE(f.store->files().first().name(), QStringLiteral("folder"));
    for (const NyroFile &file : f.store->files())
        QVERIFY2(QFileInfo::exists(file.path), qPrintable(file.path));
    QCOMPARE(f.stored(), f.store->files());
    // Second, because the folder was added after it. The comparison is by code units, so a name
    // brought into composed form would fail.
    QCOMPARE(f.store->files().at(1).name(), decomposed);
}

void TestShelf::pathVanishingBeforeTheAddIsSkipped()
{
    ShelfFixture f;
    const QString kept = f.make(QStringLiteral("kept"));
    const QString vanished = f.make(QStringLiteral("vanished"));
    QVERIFY(QFile::remove(vanished));

    // A name that is not UTF-8 cannot be spelled as a path here; its stand-in names nothing.
    const QByteArray raw = QFile::encodeName(f.files.path()) + "/bad\xff\xfe";
    // Created through the system call, since a QString cannot hold these bytes and Qt would encode
    // another name.
    const int fd = ::open(raw.constData(), O_CREAT | O_WRONLY, 0600);
    QVERIFY(fd >= 0);
    ::close(fd);
    const QString undecodable = QFile::decodeName(raw);

    f.store->addFiles({vanished, undecodable, kept});
    ::unlink(raw.constData()); // Qt cannot name it, so the temporary folder could not remove it

    QCOMPARE(f.shelvedNames(), QStringList{"kept"});
}

void TestShelf::aThousandFilesKeepTheNewestThirty()
{
    ShelfFixture f;
    const QStringList paths = f.make(numbered("f", 1000));
    QSignalSpy published(f.store.get(), &NyroStore::filesChanged);

    f.store->addFiles(paths);

    QCOMPARE(f.store->files().size(), 30);
    QCOMPARE(f.store->files().first().path, paths.last());
    // 1000 - 30 is 970, so the thirty kept are f970 to f999, with f970 last.
    QCOMPARE(f.store->files().last().path, paths.at(970));
    QCOMPARE(published.count(), 1);
}

void TestShelf::emptyCallStillSaves()
{
    ShelfFixture f;
    QVERIFY(!f.env.defaults->data(NyroStore::filesKey)); // an empty first start writes no list

    f.store->addFiles({});

    // The raw bytes are compared because stored() cannot tell a saved empty list from none.
    QCOMPARE(f.env.defaults->data(NyroStore::filesKey), QByteArray("[]"));
}

void TestShelf::shelfSurvivesARestart()
{
    ShelfFixture f;
    f.store->addFiles(f.make(QStringList{"a", "b"}));
    const QList<NyroFile> shelved = f.store->files();
    f.store.reset();

    f.env.reopenDefaults();
    NyroPlatform platform = f.env.platform();
    platform.workspace = f.workspace;
    NyroStore restarted(platform);

    QCOMPARE(restarted.files(), shelved);
}

void TestShelf::removeFile()
{
    ShelfFixture f;
    f.store->addFiles(f.make(QStringList{"a", "b", "c"}));
    // The shelf reads c, b, a, so this is b. It is a copy and stays usable after the entry is
    // removed.
    const NyroFile middle = f.store->files().at(1);

    f.store->removeFile(middle);

    QCOMPARE(f.shelvedNames(), (QStringList{"c", "a"}));
    QCOMPARE(f.stored(), f.store->files());
    QVERIFY(QFileInfo::exists(middle.path)); // the file on disk stays
}

void TestShelf::removingAnUnknownEntryStillPublishes()
{
    ShelfFixture f;
    f.store->addFiles(f.make(QStringList{"a"}));
    const QList<NyroFile> before = f.store->files();
    QSignalSpy published(f.store.get(), &NyroStore::filesChanged);

    // A new id with a known path: entries are matched by id, so "a" stays. The signal is sent
    // although nothing was removed.
    f.store->removeFile(NyroFile{QUuid::createUuid(), f.path("a")}); // same path, other entry

    QCOMPARE(published.count(), 1);
    QCOMPARE(f.store->files(), before);
}

void TestShelf::openFileOpensTheFileUrl()
{
    ShelfFixture f;
    // As plain text in a URL, "#" would begin the fragment and cut the name short; toLocalFile()
    // below shows that the whole path came through.
    f.store->addFiles({f.make(QStringLiteral("with space #1.txt"))});

    QVERIFY(f.store->openFile(f.store->files().first()));
    // A file that is gone is not handed to the file manager, which would fail silently; the caller says so.
    QVERIFY(!f.store->openFile(NyroFile{QUuid::createUuid(), f.path("gone")}));

    QCOMPARE(f.workspace->openedUrls.size(), 1);
    QVERIFY(f.workspace->openedUrls.at(0).isLocalFile());
    QCOMPARE(f.workspace->openedUrls.at(0).toLocalFile(), f.path("with space #1.txt"));
}

void TestShelf::picker_data()
{
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("publishes");

    QTest::newRow("chosen, in the dialog's order") << false << QStringList{"a", "b"} << QStringList{"b", "a", "x"}
                                                    << 1;
    // An empty choice still publishes, while cancelling does not, which is why the two rows differ
    // in their count though the shelf ends up the same.
    QTest::newRow("nothing chosen") << false << QStringList{} << QStringList{"x"} << 1;
    QTest::newRow("cancelled") << true << QStringList{} << QStringList{"x"} << 0;
}

void TestShelf::picker()
{
    QFETCH(bool, cancelled);
    QFETCH(QStringList, chosen);
    QFETCH(QStringList, expected);
    QFETCH(int, publishes);

    ShelfFixture f;
    f.store->addFiles({f.make(QStringLiteral("x"))});
    // When cancelled, the result is left as the workspace has it from the start, which differs
    // from being set to an empty list.
    if (!cancelled)
        f.workspace->pickResult = f.make(chosen);
    QSignalSpy published(f.store.get(), &NyroStore::filesChanged);

    f.store->addFilesWithPicker();

    QCOMPARE(f.workspace->pickCount, 1);
    QCOMPARE(f.shelvedNames(), expected);
    QCOMPARE(published.count(), publishes);
}

QTEST_MAIN(TestShelf)
#include "tst_shelf.moc"
