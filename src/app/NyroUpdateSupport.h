#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <memory>
#include <optional>

class NyroDefaults;

// Checks for new versions through the signed update feed, when one is configured at build time, and
// says what it found in one sentence. It only reads the feed: nothing is downloaded or run.
class NyroUpdateController : public QObject {
    Q_OBJECT
public:
    // A feed is a few hundred bytes; anything near this is not one.
    static constexpr qint64 maxFeedBytes = 64 * 1024;
    static constexpr int defaultTimeoutMs = 15000;

    // The issue date of the newest genuine feed seen, kept so that an older one served again is refused.
    static inline const QString newestFeedKey = QStringLiteral("nyro.updateFeedIssued");

    NyroUpdateController(QUrl feed, QByteArray publicKey, QObject *parent = nullptr);
    QUrl feed() const { return m_feed; }
    bool isChecking() const { return m_reply != nullptr; }
    // The idle time-out; a check ends at NyroCappedDownload's deadline of a few of them whatever comes.
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    // Where the newest issue date is kept across runs; without it, for this run only.
    void setDefaults(std::shared_ptr<NyroDefaults> defaults);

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
    std::shared_ptr<NyroDefaults> m_defaults;
    std::optional<QDateTime> m_newestSeen;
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
