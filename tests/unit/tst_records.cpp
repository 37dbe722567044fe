#include "core/NyroRecords.h"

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
    QCOMPARE(first.keys(), QStringList({"id", "path"}));
    QCOMPARE(first.value("id").toString(), QStringLiteral("6F1C2A3E-8B9D-4E5F-A0B1-C2D3E4F5A6B7"));
    QVERIFY(!json.contains('\n'));
    QCOMPARE(NyroRecordCoding::decodeFiles(json), files);
}

void TestRecords::tasksRoundTrip()
{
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
    if (tasks)
        QVERIFY(!NyroRecordCoding::decodeTasks(json));
    else
        QVERIFY(!NyroRecordCoding::decodeFiles(json));
}

void TestRecords::fileNameIsLastComponent()
{
    QCOMPARE((NyroFile{QUuid::createUuid(), QStringLiteral("/home/u/My Report.pdf")}.name()), QStringLiteral("My Report.pdf"));
    QCOMPARE((NyroFile{QUuid::createUuid(), QStringLiteral("/home/u/folder")}.url()), QUrl(QStringLiteral("file:///home/u/folder")));
}

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
