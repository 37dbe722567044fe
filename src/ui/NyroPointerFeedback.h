#pragma once

#include <QColor>

class QAbstractButton;
class QPainter;
class QPainterPath;
class QWidget;

// How a control answers the pointer: a faint veil over its shape while the pointer rests on it and
// a deeper one while it is held down, in the contrast colour of the appearance, so glass, gold and
// plain controls all read the same way. Call `track` once in the constructor (it asks Qt for the
// enter and leave repaints), then paint the veil last:
//
//     NyroPointerFeedback::track(this);
//     ...
//     NyroPointerFeedback::paint(p, NyroLiquidSurface::shape(rect(), radius), this);
namespace NyroPointerFeedback {
constexpr double hoverOpacity = 0.07;
constexpr double pressedOpacity = 0.14;

enum class State { rest, hovered, pressed };

void track(QWidget *control);
State state(const QAbstractButton *button);
// The veil for a state; transparent at rest. On a filled accent (light=false gives a white veil,
// light=true a dark one), pass the appearance the fill reads as.
QColor veil(State state, bool light);
void paint(QPainter &painter, const QPainterPath &shape, const QAbstractButton *button);
void paint(QPainter &painter, const QPainterPath &shape, State state, bool light);
} // namespace NyroPointerFeedback
