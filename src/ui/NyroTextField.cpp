/*
 * Draws the glass, and the hover tint while unfocused, beneath a frameless QLineEdit, which still
 * paints its own text and cursor on top.
 */
#include "ui/NyroTextField.h"

#include "ui/NyroLiquidSurface.h"
#include "ui/NyroPalette.h"
#include "ui/NyroPointerFeedback.h"

#include <QPainter>
#include <QPainterPath>

NyroTextField::NyroTextField(QWidget *parent) : QLineEdit(parent)
{
    setFrame(false);
    setFixedHeight(fieldHeight);
    setTextMargins(padding, 0, padding, 0);
    // Makes Qt repaint when the pointer enters or leaves, which the hover tint relies on.
    setAttribute(Qt::WA_Hover);
    // The glass is drawn here; the desktop's box and fill stay out.
    setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
}

void NyroTextField::setTextAtStart(const QString &text)
{
    setText(text);
    // setText leaves the cursor at the end, which would scroll a long text to its tail.
    setCursorPosition(0);
}

void NyroTextField::paintEvent(QPaintEvent *event)
{
    {
        // The inner block ends this painter before the base class opens its own on the same
        // widget.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool light = NyroPalette::isLight(this);
        const QRectF box = rect();
        NyroLiquidSurface::paint(p, box, radius, hasFocus(), light);
        if (isEnabled() && underMouse() && !hasFocus())
            NyroPointerFeedback::paint(p, NyroLiquidSurface::shape(box, radius), NyroPointerFeedback::State::hovered, light);
    }
    QLineEdit::paintEvent(event);
}

void NyroTextField::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // Left alone, the field shows the start of what it holds.
    setCursorPosition(0);
}
