#include "mirror/NyroCameraPreview.h"

#include "ui/NyroLiquidSurface.h"
#include "ui/NyroPalette.h"

#include <QPainter>
#include <QPainterPath>

NyroCameraPreview::NyroCameraPreview(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void NyroCameraPreview::showImage(const QImage &image)
{
    m_image = image;
    update();
}

void NyroCameraPreview::clear()
{
    m_image = QImage();
    update();
}

QRectF NyroCameraPreview::filledPart(const QSizeF &picture, const QSizeF &box)
{
    if (picture.isEmpty() || box.isEmpty())
        return {};
    // The larger of the two scales covers the box; the other direction overflows and is cut evenly.
    const double scale = qMax(box.width() / picture.width(), box.height() / picture.height());
    const QSizeF shown(box.width() / scale, box.height() / scale);
    return QRectF(QPointF((picture.width() - shown.width()) / 2, (picture.height() - shown.height()) / 2), shown);
}

void NyroCameraPreview::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath box = NyroLiquidSurface::shape(rect(), radius);
    const bool light = NyroPalette::isLight(this);
    if (m_image.isNull() && light) {
        // Without a picture the light panel gets its own glass, not a black slab; what the box says
        // is written on it in the panel's ink.
        NyroLiquidSurface::paint(p, rect(), radius, false, light);
        p.fillPath(box, NyroPalette::alpha(NyroPalette::contrast(light), 0.04));
        return;
    }
    p.fillPath(box, Qt::black);
    if (m_image.isNull())
        return;
    p.setClipPath(box);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // A mirror: flip the picture about the box's vertical centre line, whatever the layout direction.
    p.translate(width(), 0);
    p.scale(-1, 1);
    p.drawImage(QRectF(rect()), m_image, filledPart(m_image.size(), size()));
}
