/*
 * Turns one user request into one sentence about updates. makeController() gives a controller only
 * when both build settings pass isConfigured(); checkForUpdates() then fetches the feed under a
 * size cap, hands the bytes to NyroUpdateFeed::read() and maps its outcome to a translated
 * sentence on checked(). The newest issue date ties the runs together: setDefaults() loads it,
 * each check compares against it, and a later genuine feed moves it forward.
 */
#include "app/NyroUpdateSupport.h"

#include "app/NyroUpdateFeed.h"
#include "core/NyroLanguage.h"
#include "platform/NyroCappedDownload.h"
#include "platform/NyroDefaults.h"


NyroUpdateController::NyroUpdateController(QUrl feed, QByteArray publicKey, QObject *parent)
    : QObject(parent), m_feed(std::move(feed)), m_publicKey(std::move(publicKey))
{
}

void NyroUpdateController::setDefaults(std::shared_ptr<NyroDefaults> defaults)
{
    // Call this before the first check: a valid stored date replaces the one held, while a missing
    // or unparsable one leaves it as it was.
    m_defaults = std::move(defaults);
    if (!m_defaults)
        return;
    if (const auto stored = m_defaults->string(newestFeedKey)) {
        const QDateTime issued = QDateTime::fromString(*stored, Qt::ISODate);
        if (issued.isValid())
            m_newestSeen = issued;
    }
}

void NyroUpdateController::checkForUpdates()
{
    // m_reply is a QPointer, so it also turns null when the object it points to is destroyed, and
    // a new check can then start.
    if (m_reply)
        return;
    m_reply = NyroCappedDownload::start(m_feed, maxFeedBytes, m_timeoutMs, this,
                                        [this](NyroCappedDownload::Result result) {
        // Cleared before any signal goes out, so a slot on checked() sees isChecking() false and
        // may start another check.
        m_reply = nullptr;
        using Outcome = NyroUpdateFeed::Release::Outcome;
        const auto text = [](const char *key) { return NyroLanguage::text(QString::fromUtf8(key)); };
        if (!result.body) {
            emit checked(result.tooLarge ? text("The update feed could not be read. Try again later.")
                                         : text("The update feed could not be reached. Check your connection and try again later."),
                         {});
            return;
        }
        const auto release = NyroUpdateFeed::read(*result.body, m_publicKey, QStringLiteral(NYRO_VERSION), m_newestSeen);
        // Only a genuine feed may move the date, or a forged one dated far ahead would make later
        // real feeds count as replayed. An equal date writes nothing.
        if ((release.outcome == Outcome::Newer || release.outcome == Outcome::Current)
            && (!m_newestSeen || release.issued > *m_newestSeen)) {
            m_newestSeen = release.issued;
            // UTC puts a Z on the text, so setDefaults() reads back the same moment in whatever
            // time zone the next run has.
            if (m_defaults)
                m_defaults->setString(newestFeedKey, release.issued.toUTC().toString(Qt::ISODate));
        }
        switch (release.outcome) {
        case Outcome::Newer:
            // The two-argument arg() fills both places in one pass, so a percent sign and digit
            // inside the version text is not taken for a place.
            emit checked(text("Dalmerot Nyro %1 is available. You have %2.").arg(release.version, QStringLiteral(NYRO_VERSION)),
                         release.url);
            return;
        case Outcome::Current:
            emit checked(text("You have the newest version of Dalmerot Nyro (%1).").arg(QStringLiteral(NYRO_VERSION)), {});
            return;
        case Outcome::Replayed:
            emit checked(text("The update feed is older than one already seen, so it was ignored."), {});
            return;
        case Outcome::BadSignature:
            emit checked(text("The update feed's signature is not valid, so it was ignored."), {});
            return;
        case Outcome::Malformed:
            emit checked(text("The update feed could not be read. Try again later."), {});
            return;
        }
    });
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
    // Strict decoding refuses stray characters instead of skipping them; 32 bytes, an Ed25519
    // public key, are 44 Base64 characters with padding.
    const auto key = QByteArray::fromBase64Encoding(c.publicKey.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return key && key.decoded.size() == 32;
}

bool NyroUpdateSupport::isConfigured() { return isConfigured(buildConfiguration()); }

std::unique_ptr<NyroUpdateController> NyroUpdateSupport::makeController(QObject *parent)
{
    const Configuration c = buildConfiguration();
    if (!isConfigured(c))
        return nullptr;
    // Lenient decoding is enough here, since isConfigured() has just decoded the same text
    // strictly. With a parent, the returned pointer must be destroyed or released before the
    // parent, which deletes its children too.
    return std::make_unique<NyroUpdateController>(QUrl(c.feedUrl), QByteArray::fromBase64(c.publicKey.toLatin1()), parent);
}
