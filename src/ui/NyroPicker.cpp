/*
 * Draws a combo box entirely by hand: glass, hover veil, chevron, then the current text, while
 * choosing and the list stay with QComboBox. The height is fixed, so only the width varies, and
 * both chevron and text positions derive from it and the layout direction.
 */
#include "ui/NyroPicker.h"

#include "ui/NyroElidedText.h"
#include "ui/NyroLiquidSurface.h"
#include "ui/NyroPalette.h"
#include "ui/NyroPointerFeedback.h"
#include "ui/NyroSymbols.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QtMath>

NyroPicker::NyroPicker(QWidget *parent) : QComboBox(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(fieldHeight);
    NyroPointerFeedback::track(this);
}

QSize NyroPicker::sizeHint() const { return QSize(preferredWidth, fieldHeight); }
QSize NyroPicker::minimumSizeHint() const { return QSize(2 * padding + qCeil(chevronSize), fieldHeight); }

//  (padding  Current choice ……………  ⌃⌄  padding)   radius 9, glass; selected border while open or focused
void NyroPicker::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool light = NyroPalette::isLight(this);
    NyroLiquidSurface::paint(p, rect(), radius, hasFocus() || view()->isVisible(), light);
    // The state is passed by hand because a combo box is not a QAbstractButton; this form does not
    // check for a disabled control itself.
    if (isEnabled() && underMouse())
        NyroPointerFeedback::paint(p, NyroLiquidSurface::shape(rect(), radius), NyroPointerFeedback::State::hovered, light);

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double box = chevronSize * 1.4;
    // At width 155 the box is 15.4 wide and starts at 131.6, while the text runs from 10 to 129.6,
    // leaving a gap of 2. Right to left mirrors this: chevron 8 to 23.4, text from 25.4.
    const QRectF chevron(rtl ? padding - 2 : width() - padding - box + 2, (height() - box) / 2, box, box);
    NyroSymbols::paint(p, chevron, QStringLiteral("chevron.up.chevron.down"), chevronSize, NyroPalette::muted(light));

    p.setFont(font());
    p.setPen(isEnabled() ? NyroPalette::ivory(light) : NyroPalette::muted(light));
    const QRectF text(rtl ? padding + box : padding, 0, width() - 2 * padding - box, height());
    NyroElidedText::draw(p, text, QStyle::visualAlignment(layoutDirection(), Qt::AlignLeading) | Qt::AlignVCenter,
                         currentText());
}

void NyroPicker::showPopup()
{
    // The list takes the panel's colours and direction, not the desktop's.
    view()->setLayoutDirection(layoutDirection());
    QComboBox::showPopup();
    // The border depends on the list being visible, so repaint once it is open.
    update();
}
