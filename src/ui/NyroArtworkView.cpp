#include "ui/NyroArtworkView.h"

#include "ui/NyroPalette.h"
#include "ui/NyroSymbols.h"

#include <QPainter>
#include <QPainterPath>

NyroArtworkView::NyroArtworkView(int side, double radius, double symbolSize, bool placeholderFill, QWidget *parent)
    : QWidget(parent), m_radius(radius), m_symbolSize(symbolSize), m_placeholderFill(placeholderFill)
{
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void NyroArtworkView::setArtwork(const QImage &artwork)
{
    if (artwork.cacheKey() == m_artwork.cacheKey() && artwork.isNull() == m_artwork.isNull())
        return;
    m_artwork = artwork;
    m_scaled = QPixmap();
    update();
}

void NyroArtworkView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), m_radius, m_radius);

    if (m_artwork.isNull()) {
        if (m_placeholderFill)
            p.fillPath(clip, NyroPalette::alpha(NyroPalette::bronze(), 0.34));
        NyroSymbols::paint(p, rect(), QStringLiteral("music.note"), m_symbolSize, NyroPalette::paleGold());
        return;
    }
    const double dpr = devicePixelRatioF();
    if (m_scaled.isNull() || m_scaled.devicePixelRatio() != dpr) {
        // Scale to fill: the shorter side fits, the longer one is cropped around the centre.
        const QSize target = size() * dpr;
        const QImage filled = m_artwork.scaled(target, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        const QRect crop((filled.width() - target.width()) / 2, (filled.height() - target.height()) / 2,
                         target.width(), target.height());
        m_scaled = QPixmap::fromImage(filled.copy(crop));
        m_scaled.setDevicePixelRatio(dpr);
    }
    p.setClipPath(clip);
    p.drawPixmap(0, 0, m_scaled);
}
