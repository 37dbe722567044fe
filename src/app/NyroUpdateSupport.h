#pragma once

#include <QObject>
#include <QUrl>
#include <memory>

// Checks for new versions through the signed update feed, when one is configured at build time.
class NyroUpdateController : public QObject {
    Q_OBJECT
public:
    explicit NyroUpdateController(QUrl feed, QObject *parent = nullptr);
    QUrl feed() const { return m_feed; }

public slots:
    void checkForUpdates();

private:
    QUrl m_feed;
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
