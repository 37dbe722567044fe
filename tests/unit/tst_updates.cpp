/*
 * Runs the update check from request to answer and compares the sentence and page it reports.
 * initTestCase() makes the signing keys and the TLS certificate once; each network test then
 * starts its own loopback server and a NyroUpdateController that knows the public key. envelope()
 * turns a release's JSON into a signed feed, and the tests vary its date, key, bytes or delivery
 * to reach the different answers. Answers come through the checked signal, so a spy is attached
 * before each check starts. Version comparison is tested apart, with no server.
 */
#include "app/NyroUpdateFeed.h"
#include "app/NyroUpdateSupport.h"
#include "LoopbackHttpServer.h"
#include "platform/linux/config/NyroJsonDefaults.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QSslKey>
#include <QTemporaryDir>
#include <QTest>
#include <sodium.h>

// Checking for updates against a feed served over HTTPS on loopback, signed with a throw-away key.
class TestUpdates : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void check_data();
    void check();
    void oneCheckAtATime();
    void anOldFeedServedAgainIsRefused();
    void aTricklingFeedEndsAndTheNextCheckRuns();
    void versionsCompare_data();
    void versionsCompare();

private:
    // Signed, with an issue date added unless the release names one (or null for none at all).
    QByteArray envelope(const QByteArray &releaseJson, const QString &issued = QStringLiteral("2027-01-04T12:00:00Z")) const
    {
        // Parsed and written again so that the date can be added; the signature is then made over
        // the compact bytes with the date in them.
        QJsonObject release = QJsonDocument::fromJson(releaseJson).object();
        if (!issued.isEmpty())
            release.insert("issued", issued);
        return NyroUpdateFeed::sign(QJsonDocument(release).toJson(QJsonDocument::Compact), m_secretKey);
    }

    // Holds the key and certificate files that openssl writes.
    QTemporaryDir m_dir;
    // The server's side of TLS, with certificate and private key. The client's side is the
    // process-wide default that initTestCase() sets.
    QSslConfiguration m_tls;
    QByteArray m_publicKey;
    QByteArray m_secretKey;
};

// Runs once before the tests. A failed check here stops the whole run, since no feed could be
// signed or served without the keys and the certificate.
void TestUpdates::initTestCase()
{
    // sodium_init() gives 0 the first time, 1 when the library is already set up and -1 on
    // failure, so both 0 and 1 are fine.
    QVERIFY(sodium_init() >= 0);
    // The sizes have to be set first: crypto_sign_keypair() writes straight into the buffers and
    // knows nothing of their length.
    m_publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    m_secretKey.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(m_publicKey.data()), reinterpret_cast<unsigned char *>(m_secretKey.data()));

    // A certificate for 127.0.0.1 that only this test trusts.
    const QString key = m_dir.filePath("key.pem"), cert = m_dir.filePath("cert.pem");
    QProcess openssl;
    // Without -nodes the key would be encrypted and openssl would want a passphrase. The address
    // stands in subjectAltName because TLS clients match the host they connect to against that
    // entry.
    openssl.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                              "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1",
                              "-addext", "subjectAltName=IP:127.0.0.1"});
    // Also false when the program could not be started, so a machine without openssl on its path
    // fails here.
    QVERIFY(openssl.waitForFinished(20000));
    QCOMPARE(openssl.exitCode(), 0);
    QFile keyFile(key), certFile(cert);
    QVERIFY(keyFile.open(QIODevice::ReadOnly) && certFile.open(QIODevice::ReadOnly));
    const QSslCertificate certificate(&certFile, QSsl::Pem);
    m_tls = QSslConfiguration::defaultConfiguration();
    m_tls.setLocalCertificate(certificate);
    // The algorithm has to be named when a key is read and must agree with the "-newkey ec" above.
    m_tls.setPrivateKey(QSslKey(&keyFile, QSsl::Ec, QSsl::Pem));

    // The certificate is self-signed, so no authority vouches for it; added as one to the default
    // configuration, it lets connections that bring no configuration of their own succeed. This
    // has to happen before the first request.
    QSslConfiguration client = QSslConfiguration::defaultConfiguration();
    client.addCaCertificate(certificate);
    QSslConfiguration::setDefaultConfiguration(client);
}

// The route is both the path asked for and the key to what check() serves there. The macro is
// joined to the literals around it, so it has to be a string literal itself. "newer" holds while
// NYRO_VERSION stands below 9.1.
void TestUpdates::check_data()
{
    QTest::addColumn<QString>("route"); // how the server answers
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<QUrl>("page");

    QTest::newRow("newer") << "newer" << "Dalmerot Nyro 9.1 is available. You have " NYRO_VERSION "."
                           << QUrl("https://nyro.example/releases/9.1");
    QTest::newRow("same") << "same" << "You have the newest version of Dalmerot Nyro (" NYRO_VERSION ")." << QUrl();
    QTest::newRow("the same with a zero part more") << "same-zero" << "You have the newest version of Dalmerot Nyro (" NYRO_VERSION ")."
                                                    << QUrl();
    QTest::newRow("a pre-release of the same") << "same-rc" << "You have the newest version of Dalmerot Nyro (" NYRO_VERSION ")."
                                               << QUrl();
    // The signature is good in this row and the next, so the answer speaks of an unreadable feed
    // and not of a bad signature.
    QTest::newRow("signed, without an issue date") << "undated" << "The update feed could not be read. Try again later." << QUrl();
    QTest::newRow("signed, an issue date without its offset") << "local-date" << "The update feed could not be read. Try again later."
                                                              << QUrl();
    // A wrong key and changed bytes give the same sentence, as in both cases the signature does
    // not fit the content.
    QTest::newRow("signed by another key") << "forged" << "The update feed's signature is not valid, so it was ignored." << QUrl();
    QTest::newRow("signature of other bytes") << "tampered" << "The update feed's signature is not valid, so it was ignored." << QUrl();
    QTest::newRow("not a feed") << "garbage" << "The update feed could not be read. Try again later." << QUrl();
    QTest::newRow("signed, but a plain-http page") << "http-page" << "The update feed could not be read. Try again later." << QUrl();
    QTest::newRow("100 MB") << "huge" << "The update feed could not be read. Try again later." << QUrl();
    // Silence counts as not reached, while an answer that arrives but cannot be used counts as not
    // read.
    QTest::newRow("never answers") << "silent" << "The update feed could not be reached. Check your connection and try again later."
                                   << QUrl();
    QTest::newRow("missing") << "missing" << "The update feed could not be reached. Check your connection and try again later."
                             << QUrl();
}

void TestUpdates::check()
{
    QFETCH(QString, route);
    QFETCH(QString, sentence);
    QFETCH(QUrl, page);

    // The routes are all set up in each row, but the controller asks for just the one the row
    // names.
    LoopbackHttpServer server(nullptr, m_tls);
    server.serve("/newer", envelope(R"({"version":"9.1","url":"https://nyro.example/releases/9.1"})"));
    server.serve("/same", envelope(R"({"version":")" NYRO_VERSION R"(","url":"https://nyro.example/"})"));
    server.serve("/same-zero", envelope(R"({"version":")" NYRO_VERSION R"(.0","url":"https://nyro.example/"})"));
    server.serve("/same-rc", envelope(R"({"version":")" NYRO_VERSION R"(-rc1","url":"https://nyro.example/"})"));
    // A null date keeps envelope() from adding "issued"; the next route has a date, but without
    // the Z or offset that would fix it to one moment.
    server.serve("/undated", envelope(R"({"version":"9.1","url":"https://nyro.example/"})", QString()));
    server.serve("/local-date", envelope(R"({"version":"9.1","url":"https://nyro.example/"})", "2027-01-04T12:00:00"));
    QByteArray otherPublic(crypto_sign_PUBLICKEYBYTES, 0), otherSecret(crypto_sign_SECRETKEYBYTES, 0);
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(otherPublic.data()), reinterpret_cast<unsigned char *>(otherSecret.data()));
    // Signed without envelope(), so this feed has no issue date either. The expected answer still
    // names the signature, which shows that it is judged before the content.
    server.serve("/forged", NyroUpdateFeed::sign(R"({"version":"9.1","url":"https://evil.example/"})", otherSecret));
    // A genuine signature over other bytes: the version raised after signing.
    QJsonObject tampered = QJsonDocument::fromJson(envelope(R"({"version":"0.0.1","url":"https://nyro.example/"})")).object();
    // "feed" holds the signed bytes in Base64. Only this field is exchanged, so the signature
    // beside it still belongs to version 0.0.1.
    tampered["feed"] = QString::fromLatin1(QByteArray(R"({"version":"9.9.9","url":"https://nyro.example/"})").toBase64());
    server.serve("/tampered", QJsonDocument(tampered).toJson());
    server.serve("/garbage", "<rss>not ours</rss>");
    server.serve("/http-page", envelope(R"({"version":"9.1","url":"http://nyro.example/"})"));
    server.serveHuge("/huge");
    server.serveSilence("/silent");

    NyroUpdateController controller(server.url("/" + route), m_publicKey);
    // Short only where silence is the case: a loaded machine can take longer over the TLS handshake.
    controller.setTimeoutMs(route == "silent" ? 1500 : 10000);
    QSignalSpy checked(&controller, &NyroUpdateController::checked);
    controller.checkForUpdates();
    // Longer than the controller's own 10 seconds, so that a timeout is reported by the controller
    // as a sentence and not by the test as a missing signal.
    QVERIFY(checked.wait(15000));
    QCOMPARE(checked.size(), 1);
    QCOMPARE(checked[0][0].toString(), sentence);
    QCOMPARE(checked[0][1].toUrl(), page);
}

void TestUpdates::oneCheckAtATime()
{
    LoopbackHttpServer server(nullptr, m_tls);
    server.serve("/feed", envelope(R"({"version":"9.1","url":"https://nyro.example/"})"));
    NyroUpdateController controller(server.url("/feed"), m_publicKey);
    QSignalSpy checked(&controller, &NyroUpdateController::checked);
    controller.checkForUpdates();
    // Called before the event loop has run again, so the first check is still under way and this
    // one has to be dropped.
    controller.checkForUpdates();
    QVERIFY(checked.wait(15000));
    // Gives a second answer time to turn up; counting at once would miss it.
    QTest::qWait(200);
    QCOMPARE(checked.size(), 1);
    QCOMPARE(server.requests("/feed"), 1);
}

// A genuine feed served again after a newer one, in this run or a later one (a replay that would hide a
// release): refused.
void TestUpdates::anOldFeedServedAgainIsRefused()
{
    LoopbackHttpServer server(nullptr, m_tls);
    // The order of the two is set by the moment, not the text: 10:00 at +01:00 on 3 January is
    // 09:00 UTC, two days after the older feed. The sentences below also need a NYRO_VERSION from
    // 0.0.9 up to, but not including, 9.1.
    const QByteArray older = envelope(R"({"version":"0.0.9","url":"https://nyro.example/"})", "2027-01-01T09:00:00Z");
    const QByteArray newer = envelope(R"({"version":"9.1","url":"https://nyro.example/9.1"})", "2027-01-03T10:00:00+01:00");
    QTemporaryDir settings;
    auto defaults = std::make_shared<NyroJsonDefaults>(settings.filePath("defaults.json"));
    // A new spy for each check makes entry 0 that check's own answer. A timeout gives an empty
    // string, which matches none of the expected sentences.
    const auto checkOnce = [&](NyroUpdateController &controller) {
        QSignalSpy checked(&controller, &NyroUpdateController::checked);
        controller.checkForUpdates();
        return checked.wait(15000) ? checked[0][0].toString() : QString();
    };
    {
        NyroUpdateController controller(server.url("/feed"), m_publicKey);
        controller.setDefaults(defaults);
        server.serve("/feed", older);
        // Accepted although it is the older feed, because no other has been seen yet.
        QCOMPARE(checkOnce(controller), "You have the newest version of Dalmerot Nyro (" NYRO_VERSION ").");
        server.serve("/feed", newer);
        QCOMPARE(checkOnce(controller), "Dalmerot Nyro 9.1 is available. You have " NYRO_VERSION ".");
        server.serve("/feed", older);
        QCOMPARE(checkOnce(controller), "The update feed is older than one already seen, so it was ignored.");
    }
    // Writes the remembered date to disk. The second defaults object below reads the same file, as
    // a later run of the program would, and would find nothing to compare with otherwise.
    QVERIFY(defaults->sync());
    NyroUpdateController later(server.url("/feed"), m_publicKey);
    later.setDefaults(std::make_shared<NyroJsonDefaults>(settings.filePath("defaults.json")));
    QCOMPARE(checkOnce(later), "The update feed is older than one already seen, so it was ignored.");
    server.serve("/feed", newer); // the same feed again is no replay
    // An equal issue date passes; only an earlier one is refused. Otherwise a second check against
    // an unchanged feed would fail.
    QCOMPARE(checkOnce(later), "Dalmerot Nyro 9.1 is available. You have " NYRO_VERSION ".");
}

// A byte a second is never idle: the check ends at its deadline all the same, and the next one runs.
void TestUpdates::aTricklingFeedEndsAndTheNextCheckRuns()
{
    LoopbackHttpServer server(nullptr, m_tls);
    server.serveTrickle("/feed", envelope(R"({"version":"9.1","url":"https://nyro.example/"})"), 150);
    NyroUpdateController controller(server.url("/feed"), m_publicKey);
    controller.setTimeoutMs(1500); // well above a loaded machine's TLS handshake
    QSignalSpy checked(&controller, &NyroUpdateController::checked);
    controller.checkForUpdates();
    // The wait is longer than the 1.5 second deadline but far shorter than the trickle, so an
    // answer within it can only come from the deadline.
    QVERIFY(checked.wait(20000)); // the trickle alone would take a minute
    QCOMPARE(checked[0][0].toString(), "The update feed could not be reached. Check your connection and try again later.");
    QVERIFY(!controller.isChecking());
    controller.checkForUpdates();
    // A check that was still marked as running would swallow this call and the count would stay at
    // 1.
    QTRY_COMPARE(server.requests("/feed"), 2);
}

void TestUpdates::versionsCompare_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("order"); // -1, 0, 1; 2 for "not a version"
    QTest::newRow("a zero part more") << "0.1.0.0" << "0.1.0" << 0;
    QTest::newRow("fewer parts") << "1" << "1.0.0" << 0;
    QTest::newRow("a pre-release before its release") << "0.1.0-rc1" << "0.1.0" << -1;
    QTest::newRow("the release after its pre-release") << "0.1.0" << "0.1.0-rc1" << 1;
    QTest::newRow("a pre-release after the release before") << "0.2.0-beta" << "0.1.9" << 1;
    // As text "1.10" would come before "1.9"; as numbers 10 is greater than 9. The same goes for
    // rc.2 and rc.10 below.
    QTest::newRow("parts as numbers") << "1.10" << "1.9" << 1;
    QTest::newRow("pre-release numbers as numbers") << "1.0.0-rc.2" << "1.0.0-rc.10" << -1;
    QTest::newRow("a shorter pre-release first") << "1.0.0-alpha" << "1.0.0-alpha.1" << -1;
    QTest::newRow("numbers before words") << "1.0.0-1" << "1.0.0-alpha" << -1;
    // What follows the plus is left out of the comparison, so the two count as equal.
    QTest::newRow("build data does not count") << "1.0+build.5" << "1.0" << 0;
    QTest::newRow("a leading v") << "v1.0" << "1.0" << 2;
    QTest::newRow("an empty part") << "1..0" << "1.0" << 2;
    QTest::newRow("nothing") << "" << "1.0" << 2;
    QTest::newRow("an empty pre-release") << "1.0-" << "1.0" << 2;
}

void TestUpdates::versionsCompare()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    const std::optional<int> found = NyroUpdateFeed::compareVersions(a, b);
    // A comparison gives -1, 0 or 1, so 2 is free to stand for the empty result of a text that is
    // no version.
    QCOMPARE(found.value_or(2), order);
}

QTEST_GUILESS_MAIN(TestUpdates)
#include "tst_updates.moc"
