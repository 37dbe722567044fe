#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <memory>

// Checks for new versions through the signed update feed, when one is configured at build time, and
// says what it found in one sentence. It only reads the feed: nothing is downloaded or run.
class NyroUpdateController : public QObject {
    Q_OBJECT
public:
    // A feed is a few hundred bytes; anything near this is not one.
    static constexpr qint64 maxFeedBytes = 64 * 1024;
    static constexpr int defaultTimeoutMs = 15000;

    NyroUpdateController(QUrl feed, QByteArray publicKey, QObject *parent = nullptr);
    QUrl feed() const { return m_feed; }
    bool isChecking() const { return m_reply != nullptr; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

public slots:
    // One check at a time; a second request while one runs is ignored.
    void checkForUpdates();

signals:
    // The sentence for the person, and the page where a newer version can be had (empty otherwise).
    void checked(const QString &sentence, const QUrl &downloadPage);

private:
    QUrl m_feed;
    QByteArray m_publicKey;
    QPointer<QObject> m_reply;
    int m_timeoutMs = defaultTimeoutMs;
};

namespace NyroUpdateSupport {
// The two build settings: the feed address and the Base64 public signing key.
struct Configuration {
    QString feedUrl;
    QString publicKey;
    bool hasFeedUrl = false;
    bool hasPublicKey = false;
};

Configuration buildConfiguration();
bool isConfigured(const Configuration &configuration);
bool isConfigured();
// None unless updates are configured.
std::unique_ptr<NyroUpdateController> makeController(QObject *parent = nullptr);
} // namespace NyroUpdateSupport
