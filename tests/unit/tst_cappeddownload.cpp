#include "LoopbackHttpServer.h"
#include "platform/NyroCappedDownload.h"

#include <QNetworkReply>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <optional>

namespace {
// The process's resident peak so far, in MB.
double peakResidentMb()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return 0;
}
} // namespace

class TestCappedDownload : public QObject {
    Q_OBJECT
private slots:
    void doneNeverRunsOnceTheContextGoes_data();
    void doneNeverRunsOnceTheContextGoes();
    void anEndlessBodyStopsAtTheCap();
    void aTrickleEndsAtTheDeadline();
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

// A chunked body without a length: the cap is kept as the bytes arrive, not once Qt has taken in
// everything the sender could push.
void TestCappedDownload::anEndlessBodyStopsAtTheCap()
{
    LoopbackHttpServer server;
    server.serveEndless("/endless");
    constexpr qint64 cap = 5 * 1024 * 1024;
    std::optional<NyroCappedDownload::Result> result;
    QObject context;
    const double peakBefore = peakResidentMb();
    NyroCappedDownload::start(server.url("/endless"), cap, 30000, &context,
                              [&result](NyroCappedDownload::Result r) { result = std::move(r); });
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 30000);
    QVERIFY(!result->body);
    QVERIFY(result->tooLarge);
    qInfo("the sender got %.1f MB out before the download stopped at its %.1f MB cap; resident peak %.0f -> %.0f MB",
          server.hugeBytesSent() / 1048576.0, cap / 1048576.0, peakBefore, peakResidentMb());
    // What the sender got out is what the reader took in, less what the two sockets hold.
    QVERIFY2(server.hugeBytesSent() < cap + 8 * 1024 * 1024, qPrintable(QString::number(server.hugeBytesSent())));
}

// A body that comes a byte at a time is never idle, so the idle time-out alone would wait for ever; the
// whole transfer has a deadline too.
void TestCappedDownload::aTrickleEndsAtTheDeadline()
{
    LoopbackHttpServer server;
    server.serveTrickle("/trickle", QByteArray(1000, 'x'), 50);
    constexpr int idleTimeoutMs = 400;
    std::optional<NyroCappedDownload::Result> result;
    QObject context;
    QElapsedTimer clock;
    clock.start();
    NyroCappedDownload::start(server.url("/trickle"), 64 * 1024, idleTimeoutMs, &context,
                              [&result](NyroCappedDownload::Result r) { result = std::move(r); });
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 20000); // the trickle alone would take 50 s
    QVERIFY(!result->body);
    QVERIFY(!result->tooLarge);
    qInfo("ended after %lld ms (idle time-out %d ms)", clock.elapsed(), idleTimeoutMs);
}

QTEST_MAIN(TestCappedDownload)
#include "tst_cappeddownload.moc"
