#include "shell/NyroPanelFooter.h"

#include "core/nowplaying/MediaService.h"
#include "core/NyroStore.h"
#include "ui/NyroFonts.h"
#include "ui/NyroSymbolView.h"
#include "ui/NyroTextLabel.h"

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
    refresh();
}

QString NyroPanelFooter::statusKey() const
{
    return m_store->media()->isPlaying() ? QStringLiteral("Music playing") : QStringLiteral("Ready");
}

void NyroPanelFooter::refresh()
{
    const bool playing = m_store->media()->isPlaying();
    m_symbol->setSymbol(playing ? QStringLiteral("waveform") : QStringLiteral("circle.dotted"));
    m_status->setKey(statusKey());
}
