/*
 * Paints a push button as glass, veil and label, in that order, so the veil never dims the text.
 * Only the text is measured and drawn; an icon would not appear.
 */
#include "ui/NyroPushButton.h"

#include "ui/NyroElidedText.h"
#include "ui/NyroLiquidSurface.h"
#include "ui/NyroPalette.h"
#include "ui/NyroPointerFeedback.h"

#include <QPainter>
#include <QPainterPath>

NyroPushButton::NyroPushButton(QWidget *parent) : QPushButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(buttonHeight);
    NyroPointerFeedback::track(this);
}

QSize NyroPushButton::sizeHint() const
{
    // A text 60 wide gives 86: 24 of padding plus 2 spare, so the label gets 62.
    return QSize(fontMetrics().horizontalAdvance(text()) + 2 * padding + 2, buttonHeight);
}

void NyroPushButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool light = NyroPalette::isLight(this);
    // Set before any drawing so that the fade covers the label as well.
    if (!isEnabled())
        p.setOpacity(disabledOpacity);
    NyroLiquidSurface::paint(p, rect(), buttonHeight / 2.0, isDown() || hasFocus(), light);
    NyroPointerFeedback::paint(p, NyroLiquidSurface::shape(rect(), buttonHeight / 2.0), this);
    p.setFont(font());
    p.setPen(NyroPalette::ivory(light));
    NyroElidedText::draw(p, QRectF(rect()).adjusted(padding, 0, -padding, 0), Qt::AlignCenter, text());
}
