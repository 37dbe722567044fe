/*
 * Renders an SVG resource into a pixmap at the screen's native resolution and keeps it, so that
 * ordinary repaints only copy pixels.
 */
#include "ui/NyroGlyphView.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

NyroGlyphView::NyroGlyphView(const QString &asset, int side, QWidget *parent) : QWidget(parent), m_asset(asset)
{
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QString NyroGlyphView::resourcePath(const QString &asset) { return QStringLiteral(":/resources/%1.svg").arg(asset); }

QPixmap NyroGlyphView::render(const QString &asset, int side, double devicePixelRatio)
{
    QSvgRenderer renderer(resourcePath(asset));
    if (!renderer.isValid())
        return {};
    // Native pixels: side 30 at ratio 1.5 makes 45 by 45, while the drawing below still uses 30.
    QPixmap pm(QSize(side, side) * devicePixelRatio);
    pm.setDevicePixelRatio(devicePixelRatio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    renderer.render(&p, QRectF(0, 0, side, side));
    return pm;
}

void NyroGlyphView::paintEvent(QPaintEvent *)
{
    const double dpr = devicePixelRatioF();
    // Moving to a screen of another scale changes the ratio, so the glyph is rendered anew rather
    // than stretched.
    if (m_cache.isNull() || m_cache.devicePixelRatio() != dpr || m_cache.deviceIndependentSize() != QSizeF(size()))
        m_cache = render(m_asset, width(), dpr);
    QPainter p(this);
    p.drawPixmap(0, 0, m_cache);
}
