#include "LoopbackHttpServer.h"
#include "platform/NyroCappedDownload.h"

#include <QNetworkReply>
#include <QTest>

class TestCappedDownload : public QObject {
    Q_OBJECT
private slots:
    void doneNeverRunsOnceTheContextGoes_data();
    void doneNeverRunsOnceTheContextGoes();
};

void TestCappedDownload::doneNeverRunsOnceTheContextGoes_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("answer never comes") << "/silent";
    QTest::newRow("body still streaming") << "/huge";
}

// Destroying the context aborts the download; that abort used to call back into the context while it was
// being destroyed.
void TestCappedDownload::doneNeverRunsOnceTheContextGoes()
{
    QFETCH(QString, path);
    LoopbackHttpServer server;
    server.serveSilence("/silent");
    server.serveHuge("/huge");
    auto *context = new QObject;
    int calls = 0;
    const QPointer<QObject> reply = NyroCappedDownload::start(
        server.url(path), LoopbackHttpServer::hugeSize, 30000, context,
        [&calls](NyroCappedDownload::Result) { ++calls; });
    QVERIFY(qobject_cast<QNetworkReply *>(reply));
    QTRY_COMPARE(server.requests(path), 1);

    delete context;
    QTRY_VERIFY(!reply); // aborted and cleaned up
    QCOMPARE(calls, 0);
}

QTEST_MAIN(TestCappedDownload)
#include "tst_cappeddownload.moc"
