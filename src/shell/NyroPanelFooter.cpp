/*
 * Shows the maker's line and a status pair that follows the store and its media service. Five
 * change signals lead to refresh(), which asks statusKey() for a single key and derives the
 * symbol, the tone and the text from it. statusKey() decides which state wins and reads the live
 * values on each call, so the footer keeps no status of its own that could go stale.
 */
#include "shell/NyroPanelFooter.h"

#include "core/nowplaying/MediaService.h"
#include "core/NyroLanguage.h"
#include "core/NyroStore.h"
#include "ui/NyroFonts.h"
#include "ui/NyroSymbolView.h"
#include "ui/NyroTextLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

namespace {
// The 4 × 4 gold dot that ends the footer.
class Dot : public QWidget {
public:
    explicit Dot(QWidget *parent) : QWidget(parent) { setFixedSize(4, 4); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The ink is picked while painting, so it fits the appearance in force at that moment.
        p.setBrush(NyroPalette::accentInk(NyroPalette::gold(), NyroPalette::isLight(this)));
        p.drawEllipse(QRectF(rect()));
    }
};
} // namespace

NyroPanelFooter::NyroPanelFooter(NyroStore *store, QWidget *parent) : QWidget(parent), m_store(store)
{
    setFixedHeight(footerHeight);
    const QFont font = NyroFonts::system(fontSize, QFont::Medium);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(padding, 0, padding, 0);
    row->setSpacing(8);

    auto *maker = new NyroTextLabel(QString(), NyroFonts::system(fontSize, QFont::Medium, 1.5),
                                    NyroPalette::Tone::muted, opacity, this);
    maker->setKey(QStringLiteral("SOFTWARE BY DALMEROT"));
    row->addWidget(maker);
    row->addStretch(1);

    auto *pair = new QHBoxLayout;
    pair->setSpacing(4);
    m_symbol = new NyroSymbolView(QString(), fontSize, NyroPalette::Tone::muted, opacity, this);
    m_status = new NyroTextLabel(QString(), font, NyroPalette::Tone::muted, opacity, this);
    pair->addWidget(m_symbol, 0, Qt::AlignVCenter);
    pair->addWidget(m_status, 0, Qt::AlignVCenter);
    row->addLayout(pair);
    row->addWidget(new Dot(this), 0, Qt::AlignVCenter);

    connect(store->media(), &MediaService::changed, this, &NyroPanelFooter::refresh);
    connect(store, &NyroStore::isTimerRunningChanged, this, &NyroPanelFooter::refresh);
    connect(store, &NyroStore::downloadsChanged, this, &NyroPanelFooter::refresh);
    connect(store, &NyroStore::filesChanged, this, &NyroPanelFooter::refresh);
    connect(store, &NyroStore::saveMessageChanged, this, &NyroPanelFooter::refresh);
    // The signals report later changes, so the first status is filled in here. It needs both
    // m_symbol and m_status, which start out empty.
    refresh();
}

namespace {
// Counts the partial entries; finished downloads still in the list do not keep the footer at
// "loading".
qint64 downloadsInProgress(const NyroStore &store)
{
    const QList<NyroDownload> downloads = store.downloads();
    return std::count_if(downloads.cbegin(), downloads.cend(), [](const NyroDownload &d) { return d.isPartial; });
}
} // namespace

// The first match wins: with music playing and three files on the shelf the result is "Music
// playing". The result is a lookup key, not finished text, so the two counted ones still carry
// their %lld placeholder.
QString NyroPanelFooter::statusKey() const
{
    // Changes that cannot be saved matter more than anything going on.
    if (!m_store->saveMessage().isEmpty())
        return m_store->saveMessage();
    if (m_store->media()->isPlaying())
        return QStringLiteral("Music playing");
    if (m_store->isTimerRunning())
        return QStringLiteral("Focus session running");
    if (downloadsInProgress(*m_store) > 0)
        return QStringLiteral("%lld loading");
    if (!m_store->files().isEmpty())
        return QStringLiteral("%lld files on the shelf");
    return QStringLiteral("Ready");
}

// Read back from the label, so it reflects the last refresh() and not a state that has changed
// since.
QString NyroPanelFooter::statusText() const { return m_status->shownText(); }

void NyroPanelFooter::refresh()
{
    const QString key = statusKey();
    // Built once, on the first call. The keys must match the strings statusKey() returns letter
    // for letter; one that is not listed, such as "Ready", gets the dotted circle.
    static const QHash<QString, QString> symbols = {
        {QStringLiteral("Music playing"), QStringLiteral("waveform")},
        {QStringLiteral("Focus session running"), QStringLiteral("timer")},
        {QStringLiteral("%lld loading"), QStringLiteral("arrow.down.circle")},
        {QStringLiteral("%lld files on the shelf"), QStringLiteral("tray")},
        {NyroStore::saveFailingMessage, QStringLiteral("info.circle")},
        {NyroStore::savedAgainMessage, QStringLiteral("checkmark.circle")},
    };
    m_symbol->setSymbol(symbols.value(key, QStringLiteral("circle.dotted")));
    // A failing save is said in the strong ink, not the footer's quiet one.
    const NyroPalette::Tone tone = key == NyroStore::saveFailingMessage ? NyroPalette::Tone::ivory : NyroPalette::Tone::muted;
    // Symbol and label are given their tone on each refresh, so the pair drops back to muted as
    // soon as the key is no longer the failing one.
    m_symbol->setTone(tone, opacity);
    m_status->setTone(tone, opacity);
    // The two keys with a placeholder need their number filled in first: three partial downloads
    // pass the key and 3 to counted(). The remaining keys go to the label as they are. A new
    // counted key needs its own branch here.
    if (key == QLatin1String("%lld loading"))
        m_status->setText(NyroLanguage::counted(key, downloadsInProgress(*m_store)));
    else if (key == QLatin1String("%lld files on the shelf"))
        m_status->setText(NyroLanguage::counted(key, m_store->files().size()));
    else
        m_status->setKey(key);
}

void NyroPanelFooter::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        refresh(); // the counted texts are filled in, not looked up when drawn
}
