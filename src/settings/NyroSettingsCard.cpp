/*
 * Paints the card's border over the glass of its base class, and the one-pixel divider line; both
 * take the contrast tone for the current light or dark look at paint time.
 */
#include "settings/NyroSettingsCard.h"

#include "ui/NyroPalette.h"

#include <QPainter>
#include <QPainterPath>

NyroSettingsCard::NyroSettingsCard(QWidget *parent) : NyroLiquidSurface(cardRadius, false, parent) {}

void NyroSettingsCard::paintEvent(QPaintEvent *event)
{
    NyroLiquidSurface::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The pen straddles its path, so half its width (0.375) moves the line fully inside; the
    // radius shrinks equally, 16 to 15.625.
    const double inset = borderWidth / 2;
    p.setPen(QPen(NyroPalette::colour(NyroPalette::Tone::contrast, NyroPalette::isLight(this), borderOpacity),
                  borderWidth));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape(QRectF(rect()).adjusted(inset, inset, -inset, -inset), cardRadius - inset));
}

NyroSettingsDivider::NyroSettingsDivider(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void NyroSettingsDivider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), NyroPalette::colour(NyroPalette::Tone::contrast, NyroPalette::isLight(this), opacity));
}
