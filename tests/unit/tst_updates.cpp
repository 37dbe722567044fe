/*
 * Runs the update check against a local HTTPS server and compares the sentence and the page that
 * the checked signal carries. initTestCase() comes first and prepares what the tests share: a
 * signing key pair and a TLS certificate. The server hands out feeds signed with the secret key,
 * or spoilt in one particular way, while the controller knows the public key and an address. Each
 * row of check() names the route to ask and the outcome to expect.
 */
#include "app/NyroUpdateFeed.h"
#include "app/NyroUpdateSupport.h"
#include "LoopbackHttpServer.h"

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

private:
    // Wraps release JSON the way the controller expects it, signed with the key that matches
    // m_publicKey.
    QByteArray envelope(const QByteArray &releaseJson) const { return NyroUpdateFeed::sign(releaseJson, m_secretKey); }

    QTemporaryDir m_dir;
    QSslConfiguration m_tls;
    QByteArray m_publicKey;
    QByteArray m_secretKey;
};

// Runs once before the tests. A failed check in here makes Qt Test skip them all, as none could
// work without the keys and the certificate.
void TestUpdates::initTestCase()
{
    // The result is 0 the first time, 1 if the library was already set up and negative on failure,
    // so 1 must pass too.
    QVERIFY(sodium_init() >= 0);
    // crypto_sign_keypair() writes a fixed number of bytes through bare pointers, so both arrays
    // need their full size beforehand.
    m_publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    m_secretKey.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(m_publicKey.data()), reinterpret_cast<unsigned char *>(m_secretKey.data()));

    // A certificate for 127.0.0.1 that only this test trusts.
    const QString key = m_dir.filePath("key.pem"), cert = m_dir.filePath("cert.pem");
    QProcess openssl;
    // -nodes leaves the private key without a passphrase, so QSslKey can read it as it is. The
    // address is also given as subjectAltName, because the host check for an IP address looks
    // there.
    openssl.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                              "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1",
                              "-addext", "subjectAltName=IP:127.0.0.1"});
    // This is also false when openssl cannot be started, so a machine without it fails here and
    // not later in the handshake.
    QVERIFY(openssl.waitForFinished(20000));
    QCOMPARE(openssl.exitCode(), 0);
    QFile keyFile(key), certFile(cert);
    QVERIFY(keyFile.open(QIODevice::ReadOnly) && certFile.open(QIODevice::ReadOnly));
    const QSslCertificate certificate(&certFile, QSsl::Pem);
    m_tls = QSslConfiguration::defaultConfiguration();
    m_tls.setLocalCertificate(certificate);
    // The algorithm must be named and match the key made above; with another one the key would be
    // null.
    m_tls.setPrivateKey(QSslKey(&keyFile, QSsl::Ec, QSsl::Pem));

    QSslConfiguration client = QSslConfiguration::defaultConfiguration();
    client.addCaCertificate(certificate);
    // The default applies to the whole process, so the controller's requests accept the
    // certificate without being told about it. It has to be set before the first request.
    QSslConfiguration::setDefaultConfiguration(client);
}

void TestUpdates::check_data()
{
    QTest::addColumn<QString>("route"); // how the server answers
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<QUrl>("page");

    // NYRO_VERSION is a string literal that the compiler joins to its neighbours, so the expected
    // sentence follows the version being built.
    QTest::newRow("newer") << "newer" << "Dalmerot Nyro 9.1 is available. You have " NYRO_VERSION "."
                           << QUrl("https://nyro.example/releases/9.1");
    // The page stays empty although the feed names one: it is handed on when there is something
    // newer to open.
    QTest::newRow("same") << "same" << "You have the newest version of Dalmerot Nyro (" NYRO_VERSION ")." << QUrl();
    QTest::newRow("signed by another key") << "forged" << "The update feed's signature is not valid, so it was ignored." << QUrl();
    QTest::newRow("signature of other bytes") << "tampered" << "The update feed's signature is not valid, so it was ignored." << QUrl();
    QTest::newRow("not a feed") << "garbage" << "The update feed could not be read. Try again later." << QUrl();
    QTest::newRow("signed, but a plain-http page") << "http-page" << "The update feed could not be read. Try again later." << QUrl();
    QTest::newRow("100 MB") << "huge" << "The update feed could not be read. Try again later." << QUrl();
    // A server that stays silent and one without the route give the same "could not be reached";
    // an answer that arrives but is unusable gives "could not be read".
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

    LoopbackHttpServer server(nullptr, m_tls);
    server.serve("/newer", envelope(R"({"version":"9.1","url":"https://nyro.example/releases/9.1"})"));
    server.serve("/same", envelope(R"({"version":")" NYRO_VERSION R"(","url":"https://nyro.example/"})"));
    // This second key pair makes a signature that is valid in itself but does not match the public
    // key the controller holds.
    QByteArray otherPublic(crypto_sign_PUBLICKEYBYTES, 0), otherSecret(crypto_sign_SECRETKEYBYTES, 0);
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(otherPublic.data()), reinterpret_cast<unsigned char *>(otherSecret.data()));
    server.serve("/forged", NyroUpdateFeed::sign(R"({"version":"9.1","url":"https://evil.example/"})", otherSecret));
    // A genuine signature over other bytes: the version raised after signing.
    QJsonObject tampered = QJsonDocument::fromJson(envelope(R"({"version":"0.0.1","url":"https://nyro.example/"})")).object();
    // The envelope carries the release as base64 in "feed". Replacing that field alone leaves the
    // signature of version 0.0.1 beside the text of 9.9.9.
    tampered["feed"] = QString::fromLatin1(QByteArray(R"({"version":"9.9.9","url":"https://nyro.example/"})").toBase64());
    server.serve("/tampered", QJsonDocument(tampered).toJson());
    server.serve("/garbage", "<rss>not ours</rss>");
    // The signature is good here, so the page's http address is the sole reason to refuse the
    // feed.
    server.serve("/http-page", envelope(R"({"version":"9.1","url":"http://nyro.example/"})"));
    server.serveHuge("/huge");
    server.serveSilence("/silent");

    NyroUpdateController controller(server.url("/" + route), m_publicKey);
    // Short only where silence is the case: a loaded machine can take longer over the TLS handshake.
    controller.setTimeoutMs(route == "silent" ? 1500 : 10000);
    QSignalSpy checked(&controller, &NyroUpdateController::checked);
    controller.checkForUpdates();
    // The wait is longer than the longest timeout set above, 15000 ms against 10000, so a request
    // that times out can still report before the test gives up.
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
    // The event loop has not run since the first call, so that check is certainly still under way
    // when the second one is asked for.
    controller.checkForUpdates();
    QVERIFY(checked.wait(15000));
    // A second check would report a little later than the first, so the test lingers before it
    // counts signals and requests.
    QTest::qWait(200);
    QCOMPARE(checked.size(), 1);
    QCOMPARE(server.requests("/feed"), 1);
}

// No widgets are involved, so an application object without a GUI is enough and no display is
// needed.
QTEST_GUILESS_MAIN(TestUpdates)
#include "tst_updates.moc"
