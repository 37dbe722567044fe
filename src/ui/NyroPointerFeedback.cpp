/*
 * Turns a control's pointer state into a translucent fill over its shape. The button form of paint
 * derives state and appearance from the button and passes them to the general form; controls that
 * are not buttons call that one directly.
 */
#include "ui/NyroPointerFeedback.h"

#include "ui/NyroPalette.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPainterPath>

namespace NyroPointerFeedback {

void track(QWidget *control) { control->setAttribute(Qt::WA_Hover); }

State state(const QAbstractButton *button)
{
    if (!button->isEnabled())
        return State::rest;
    // Tested before hover, since a button held under the pointer is both; a press from the
    // keyboard counts too.
    if (button->isDown())
        return State::pressed;
    return button->underMouse() ? State::hovered : State::rest;
}

QColor veil(State state, bool light)
{
    switch (state) {
    case State::rest:
        return Qt::transparent;
    case State::hovered:
        return NyroPalette::alpha(NyroPalette::contrast(light), hoverOpacity);
    case State::pressed:
        return NyroPalette::alpha(NyroPalette::contrast(light), pressedOpacity);
    }
    return Qt::transparent;
}

void paint(QPainter &painter, const QPainterPath &shape, State state, bool light)
{
    if (state == State::rest)
        return;
    // Restoring keeps the antialiasing hint from leaking into the caller's later drawing.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape, veil(state, light));
    painter.restore();
}

void paint(QPainter &painter, const QPainterPath &shape, const QAbstractButton *button)
{
    paint(painter, shape, state(button), NyroPalette::isLight(button));
}

} // namespace NyroPointerFeedback
