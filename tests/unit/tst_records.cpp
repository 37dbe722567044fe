/*
 * Checks how tabs, files and tasks turn into the text that stands for them, and back. Lists go
 * through NyroRecordCoding to JSON and are compared after decoding; the strict decoders give
 * nothing when a single record is bad, while the lenient one returns the records it read along
 * with what stayed unread. File paths start as raw bytes, pass through NyroLocalFile, and must
 * give back those same bytes after a trip through a record or a file URL.
 */
#include "core/NyroRecords.h"
#include "platform/NyroLocalFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

class TestRecords : public QObject {
    Q_OBJECT
private slots:
    void tabsFromRawValue_data();
    void tabsFromRawValue();
    void tabOrderAndSymbols();
    void filesRoundTripInCanonicalForm();
    void tasksRoundTrip();
    void decodingIsAllOrNothing_data();
    void decodingIsAllOrNothing();
    void fileNameIsLastComponent();
    void fileNamesKeepTheirBytes_data();
    void fileNamesKeepTheirBytes();
};

void TestRecords::tabsFromRawValue_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<int>("tab"); // -1: none
    QTest::newRow("exact") << "To-dos" << int(NyroTab::tasks);
    QTest::newRow("lower case") << "to-dos" << -1;
    QTest::newRow("music") << "Music" << int(NyroTab::media);
    QTest::newRow("case name is not the raw value") << "media" << -1;
    QTest::newRow("empty") << "" << -1;
}

void TestRecords::tabsFromRawValue()
{
    QFETCH(QString, raw);
    QFETCH(int, tab);
    const auto result = NyroTabs::fromRawValue(raw);
    QCOMPARE(result ? int(*result) : -1, tab);
}

void TestRecords::tabOrderAndSymbols()
{
    QStringList raws;
    for (NyroTab tab : NyroTabs::allCases) {
        raws << NyroTabs::rawValue(tab);
        // The id has to be a text that fromRawValue accepts for the same tab; an empty result does
        // not equal the tab, so it fails here too.
        QCOMPARE(NyroTabs::fromRawValue(NyroTabs::id(tab)), tab);
    }
    QCOMPARE(raws, QStringList({"Music", "Shelf", "Clipboard", "Notes", "To-dos", "Focus", "Calendar", "Downloads",
                                "Mirror", "Settings"}));
    QCOMPARE(NyroTabs::symbol(NyroTab::shelf), QStringLiteral("tray.full"));
    QCOMPARE(NyroTabs::symbol(NyroTab::settings), QStringLiteral("gearshape"));
}

void TestRecords::filesRoundTripInCanonicalForm()
{
    const QUuid id = QUuid::fromString(QStringLiteral("{6f1c2a3e-8b9d-4e5f-a0b1-c2d3e4f5a6b7}"));
    const QList<NyroFile> files = {{id, QStringLiteral("/tmp/a b.txt")}, {QUuid::createUuid(), QStringLiteral("/x/é")}};
    const QByteArray json = NyroRecordCoding::encodeFiles(files);

    const QJsonArray array = QJsonDocument::fromJson(json).array();
    QCOMPARE(array.size(), 2);
    const QJsonObject first = array.at(0).toObject();
    // QJsonObject hands out its keys sorted, so this proves which keys are there, not the order in
    // which they were written.
    QCOMPARE(first.keys(), QStringList({"id", "path"}));
    // The id was parsed from lower case in braces; the stored form is upper case without them.
    QCOMPARE(first.value("id").toString(), QStringLiteral("6F1C2A3E-8B9D-4E5F-A0B1-C2D3E4F5A6B7"));
    QVERIFY(!json.contains('\n'));
    QCOMPARE(NyroRecordCoding::decodeFiles(json), files);
}

void TestRecords::tasksRoundTrip()
{
    // The quotes and the line break need escaping in JSON, and a task with an empty title must
    // survive as a record.
    const QList<NyroTask> tasks = {{QUuid::createUuid(), QStringLiteral("Call \"Ana\"\n"), true},
                                   {QUuid::createUuid(), QString(), false}};
    const QByteArray json = NyroRecordCoding::encodeTasks(tasks);
    QCOMPARE(QJsonDocument::fromJson(json).array().at(0).toObject().value("done"), QJsonValue(true));
    QCOMPARE(NyroRecordCoding::decodeTasks(json), tasks);
}

void TestRecords::decodingIsAllOrNothing_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("tasks");
    const QByteArray id = "\"6F1C2A3E-8B9D-4E5F-A0B1-C2D3E4F5A6B7\"";
    QTest::newRow("task without done") << QByteArray("[{\"id\":" + id + ",\"title\":\"a\"}]") << true;
    QTest::newRow("done as text") << QByteArray("[{\"id\":" + id + ",\"title\":\"a\",\"done\":\"false\"}]") << true;
    // The first task is sound, yet the second lacks an id, so the whole list is refused instead of
    // coming back one task short.
    QTest::newRow("one good, one bad task")
        << QByteArray("[{\"id\":" + id + ",\"title\":\"a\",\"done\":true},{\"title\":\"b\",\"done\":true}]") << true;
    QTest::newRow("id not a uuid") << QByteArray("[{\"id\":\"nope\",\"path\":\"/a\"}]") << false;
    QTest::newRow("path a number") << QByteArray("[{\"id\":" + id + ",\"path\":3}]") << false;
    QTest::newRow("object, not array") << QByteArray("{}") << false;
    QTest::newRow("truncated") << QByteArray("[{\"id\":") << false;
    QTest::newRow("element not an object") << QByteArray("[1]") << false;
}

void TestRecords::decodingIsAllOrNothing()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, tasks);
    // What is tested is whether a result came back, not whether it holds records: a list that
    // decoded well but was empty would count as success, so damage cannot pass for having no
    // records.
    if (tasks)
        QVERIFY(!NyroRecordCoding::decodeTasks(json));
    else
        QVERIFY(!NyroRecordCoding::decodeFiles(json));
}

void TestRecords::fileNameIsLastComponent()
{
    // The extra parentheses keep the comma inside the braces from being read as a separator
    // between the macro's arguments.
    QCOMPARE((NyroFile{QUuid::createUuid(), QStringLiteral("/home/u/My Report.pdf")}.name()), QStringLiteral("My Report.pdf"));
    QCOMPARE((NyroFile{QUuid::createUuid(), QStringLiteral("/home/u/folder")}.url()), QUrl(QStringLiteral("file:///home/u/folder")));
}

// Linux names are bytes: those that are not UTF-8 survive the record, the URL and the way back, and
// are drawn with a replacement mark for each stray byte.
void TestRecords::fileNamesKeepTheirBytes_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QByteArray>("encoded"); // the name in the file URL
    QTest::newRow("Latin-1 byte") << QByteArray("caf\xe9 1.txt") << QStringLiteral("caf\ufffd 1.txt")
                                  << QByteArray("caf%E9%201.txt");
    QTest::newRow("lone continuation byte") << QByteArray("a\x80z") << QStringLiteral("a\ufffdz") << QByteArray("a%80z");
    QTest::newRow("0xFF and a truncated sequence") << QByteArray("\xff\xe2\x82") << QStringLiteral("\ufffd\ufffd\ufffd")
                                                  << QByteArray("%FF%E2%82");
    // These three bytes spell the lone surrogate U+DCE9, which UTF-8 forbids, so they count as
    // three stray bytes and get three marks.
    QTest::newRow("encoded surrogate") << QByteArray("\xed\xb3\xa9") << QStringLiteral("\ufffd\ufffd\ufffd")
                                       << QByteArray("%ED%B3%A9");
    QTest::newRow("valid UTF-8 with emoji") << QByteArray("caf\xc3\xa9 \xf0\x9f\x98\x80") << QStringLiteral("café 😀")
                                            << QByteArray("caf%C3%A9%20%F0%9F%98%80");
    // U+FEFF is valid in UTF-8 and must be kept, even at the start of a name. The literals are
    // split because a and b are hex digits and would otherwise be drawn into the escape before
    // them.
    QTest::newRow("byte order marks") << QByteArray("\xef\xbb\xbf" "a\xe9\xef\xbb\xbf" "b")
                                      << QStringLiteral("\ufeffa\ufffd\ufeffb") << QByteArray("%EF%BB%BFa%E9%EF%BB%BFb");
    QTest::newRow("line break") << QByteArray("a\nb") << QStringLiteral("a\u240ab") << QByteArray("a%0Ab");
}

void TestRecords::fileNamesKeepTheirBytes()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, shown);
    QFETCH(QByteArray, encoded);
    const QByteArray bytes = "/tmp/d\xc3\xaf" "r/" + name;
    const NyroFile file{QUuid::createUuid(), NyroLocalFile::fromBytes(bytes)};
    QCOMPARE(NyroLocalFile::toBytes(file.path), bytes);
    QCOMPARE(nyroVisibleName(file.name()), shown);

    // Valid names are stored as they always were; the others as file URLs, which older entries never are.
    const QByteArray json = NyroRecordCoding::encodeFiles({file});
    const QString stored = QJsonDocument::fromJson(json).array().at(0).toObject().value("path").toString();
    // The Latin-1 row takes the URL form with %E9 in it, the emoji row the plain path; both must
    // decode to the NyroFile they came from.
    const bool raw = NyroLocalFile::hasRawBytes(file.path);
    QCOMPARE(stored, raw ? QString::fromLatin1("file:///tmp/d%C3%AFr/" + encoded) : QString::fromUtf8(bytes));
    QCOMPARE(NyroRecordCoding::decodeFiles(json), QList<NyroFile>{file});
    const auto lenient = NyroRecordCoding::decodeFilesLeniently(json);
    QVERIFY(lenient && lenient->unread.isEmpty());
    QCOMPARE(lenient->records, QList<NyroFile>{file});

    // As a URI list carries it, and back as a drop hands it over.
    QCOMPARE(file.url().toEncoded(), "file:///tmp/d%C3%AFr/" + encoded);
    QCOMPARE(NyroLocalFile::path(QUrl(QString::fromLatin1(file.url().toEncoded()))), file.path);
    // A URL that names localhost as its host has to give the same path as one with no host.
    QCOMPARE(NyroLocalFile::path(QUrl::fromEncoded("file://localhost/tmp/d%C3%AFr/" + encoded)), file.path);
}

// Runs without a GUI application, so no display is needed; a test added here that used widgets
// would need QTEST_MAIN.
QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
