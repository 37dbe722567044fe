/*
 * Paints a cover from a cached pixmap. A new artwork only empties the cache and asks for a
 * repaint; the next paint crops and scales the picture to the widget's size in device pixels, and
 * later paints reuse the result.
 */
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
    // Cache keys compare shared image data, not pixels: a copy of the same image costs nothing
    // here, while an equal picture loaded separately counts as new.
    if (artwork.cacheKey() == m_artwork.cacheKey() && artwork.isNull() == m_artwork.isNull())
        return;
    m_artwork = artwork;
    m_scaled = QPixmap();
    update();
}

QImage NyroArtworkView::filled(const QImage &picture, QSize pixels)
{
    if (picture.isNull() || pixels.isEmpty())
        return {};
    // Cut first, then scale: scaling a thin picture to fill before cutting it makes an intermediate
    // picture as long as the thin side's enlargement, hundreds of megabytes for a 1 × 1024 strip.
    const double scale = qMin(double(picture.width()) / pixels.width(), double(picture.height()) / pixels.height());
    // For a 300 × 200 picture into 55 × 55, scale is 200 / 55, the cut is 200 × 200 and starts at
    // x = 50. A 1 × 1024 strip gives a 1 × 1 cut: qMax keeps it from rounding to nothing, and
    // boundedTo keeps it inside the picture.
    const QSize cut = QSize(qMax(1, qRound(pixels.width() * scale)), qMax(1, qRound(pixels.height() * scale)))
                          .boundedTo(picture.size());
    const QRect centre((picture.width() - cut.width()) / 2, (picture.height() - cut.height()) / 2, cut.width(),
                       cut.height());
    return picture.copy(centre).scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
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
        NyroSymbols::paint(p, rect(), QStringLiteral("music.note"), m_symbolSize,
                           NyroPalette::accentInk(NyroPalette::paleGold(), NyroPalette::isLight(this)));
        return;
    }
    const double dpr = devicePixelRatioF();
    // A change of pixel ratio, as on a move to another screen, also rebuilds the cache. At ratio 2
    // a side of 55 becomes 110 pixels, and setting the ratio on the pixmap makes it draw 55 wide
    // again.
    if (m_scaled.isNull() || m_scaled.devicePixelRatio() != dpr) {
        m_scaled = QPixmap::fromImage(filled(m_artwork, size() * dpr));
        m_scaled.setDevicePixelRatio(dpr);
    }
    p.setClipPath(clip);
    p.drawPixmap(0, 0, m_scaled);
}
