/*
 * Paints the square cover tile in layers: a gradient, then the artwork or a placeholder, then a
 * thin outline. setArtwork() only stores the image and drops the cached pixmap; the scaling waits
 * for the next paint, so several changes in a row cost one scaling.
 */
#include "media/NyroMusicCover.h"

#include "ui/NyroArtworkView.h"
#include "ui/NyroLiquidSurface.h"
#include "ui/NyroPalette.h"
#include "ui/NyroSymbols.h"

#include <QGraphicsDropShadowEffect>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

NyroMusicCover::NyroMusicCover(QWidget *parent) : QWidget(parent)
{
    setFixedSize(side, side);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(shadowBlur);
    shadow->setOffset(0, shadowOffset);
    shadow->setColor(NyroPalette::alpha(NyroPalette::bronze(), 0.25));
    // The widget takes ownership of the effect.
    setGraphicsEffect(shadow);
}

void NyroMusicCover::setArtwork(const QImage &artwork)
{
    // The service assigns the same cover on every refresh; only a new image is scaled again.
    if (artwork.cacheKey() == m_artwork.cacheKey())
        return;
    m_artwork = artwork;
    // A null pixmap is what tells scaledArtwork() to rebuild.
    m_scaled = QPixmap();
    update();
}

const QPixmap &NyroMusicCover::scaledArtwork()
{
    const double dpr = devicePixelRatioF();
    // The cache is sized in device pixels: 197 at a ratio of 2 gives 394, and at 1.5 gives 295.5,
    // rounded to 296. QPixmap::width() counts device pixels too, so moving to a screen with
    // another scale triggers a rebuild.
    const int pixels = qRound(side * dpr);
    if (m_scaled.isNull() || m_scaled.width() != pixels) {
        m_scaled = QPixmap::fromImage(NyroArtworkView::filled(m_artwork, QSize(pixels, pixels)));
        // Without the ratio, a 394-pixel pixmap would be drawn at twice the tile's size.
        m_scaled.setDevicePixelRatio(dpr);
    }
    return m_scaled;
}

void NyroMusicCover::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const bool light = NyroPalette::isLight(this);
    const QRectF box(rect());
    const QPainterPath tile = NyroLiquidSurface::shape(box, radius);
    // Gives the square gradient and artwork their rounded corners.
    p.setClipPath(tile);

    // -- background gradient
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    gradient.setColorAt(0.0, NyroPalette::alpha(NyroPalette::bronze(), 0.52));
    gradient.setColorAt(0.5, NyroPalette::panel(light));
    gradient.setColorAt(1.0, NyroPalette::alpha(NyroPalette::gold(), 0.24));
    p.fillRect(box, gradient);

    // -- artwork or placeholder
    if (!m_artwork.isNull()) {
        p.drawPixmap(box.topLeft(), scaledArtwork());
    } else {
        // Pale gold vanishes on the light panel: there the accents take their readable ink.
        const QPointF centre = box.center();
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(NyroPalette::alpha(NyroPalette::accentInk(NyroPalette::paleGold(), light), 0.6), 1.5));
        // drawEllipse() takes radii, so the ring sizes, which are diameters, are halved.
        p.drawEllipse(centre, outerRing / 2, outerRing / 2);
        // A stroke is centred on its path: the 50-point ring's outline is its path.
        p.setPen(QPen(NyroPalette::alpha(NyroPalette::accentInk(NyroPalette::gold(), light), 0.3), 8));
        // The 8-wide stroke around radius 25 covers radii 21 to 29.
        p.drawEllipse(centre, innerRing / 2, innerRing / 2);
        NyroSymbols::paint(p, box, QStringLiteral("music.note"), symbolSize,
                           NyroPalette::accentInk(NyroPalette::paleGold(), light));
    }

    // -- hairline
    p.setClipping(false);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(NyroPalette::alpha(NyroPalette::contrast(light), 0.08), 1));
    // Insetting by half the pen width keeps the whole 1-wide line inside the widget, and the
    // radius shrinks by the same 0.5 so the corners stay parallel to the tile's edge.
    p.drawPath(NyroLiquidSurface::shape(box.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5));
}
