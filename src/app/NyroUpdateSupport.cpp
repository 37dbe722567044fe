#include "app/NyroUpdateSupport.h"

#include <QDesktopServices>

NyroUpdateController::NyroUpdateController(QUrl feed, QObject *parent) : QObject(parent), m_feed(std::move(feed)) {}

void NyroUpdateController::checkForUpdates()
{
    // Releases are announced on the feed's page; the desktop's browser shows it.
    QDesktopServices::openUrl(m_feed);
}

NyroUpdateSupport::Configuration NyroUpdateSupport::buildConfiguration()
{
    const QString feed = QStringLiteral(NYRO_UPDATE_FEED_URL);
    const QString key = QStringLiteral(NYRO_UPDATE_PUBLIC_KEY);
    // An empty build setting stands for an absent entry.
    return {feed, key, !feed.isEmpty(), !key.isEmpty()};
}

bool NyroUpdateSupport::isConfigured(const Configuration &c)
{
    if (!c.hasFeedUrl)
        return false;
    const QUrl url(c.feedUrl, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    if (url.scheme().toLower() != u"https")
        return false;
    if (url.host().isEmpty())
        return false;
    if (!url.userName().isEmpty() || !url.password().isEmpty())
        return false;
    if (!c.hasPublicKey)
        return false;
    const auto key = QByteArray::fromBase64Encoding(c.publicKey.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return key && key.decoded.size() == 32;
}

bool NyroUpdateSupport::isConfigured() { return isConfigured(buildConfiguration()); }

std::unique_ptr<NyroUpdateController> NyroUpdateSupport::makeController(QObject *parent)
{
    const Configuration c = buildConfiguration();
    if (!isConfigured(c))
        return nullptr;
    return std::make_unique<NyroUpdateController>(QUrl(c.feedUrl), parent);
}
