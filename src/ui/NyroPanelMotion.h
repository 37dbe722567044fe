#pragma once

#include <QEasingCurve>

// Timing of the panel's growth and shrinking. The window's frame animation and the root view's
// content changes share one curve so the glass and its content move together:
//
//     anim->setDuration(NyroPanelMotion::msec(NyroPanelMotion::openDuration));
//     anim->setEasingCurve(NyroPanelMotion::timingCurve());
//
// or, for views, NyroPanelMotion::viewAnimation(isClosing) which gives both at once.
namespace NyroPanelMotion {

inline constexpr double openDuration = 0.28;  // seconds, towards preview or expanded
inline constexpr double closeDuration = 0.34; // seconds, back to the notch

// Control points of the cubic Bézier timing: fast start, long soft landing.
inline constexpr double c1x = 0.2, c1y = 0.74, c2x = 0.2, c2y = 1.0;

// Seconds to whole milliseconds for Qt's animation classes.
constexpr int msec(double seconds) { return int(seconds * 1000.0 + 0.5); }

QEasingCurve timingCurve();

// The standard ease-in-out (0.42, 0) (0.58, 1), for the tab switch and the equaliser's bars.
QEasingCurve easeInOut();
inline constexpr double tabSwitchDuration = 0.17;

// With less motion asked for, the window takes its new size at once and its content changes by a
// short, even cross-fade in place.
inline constexpr double reducedFadeDuration = 0.2;

struct ViewAnimation {
    int durationMs;
    QEasingCurve curve;
};
ViewAnimation viewAnimation(bool isClosing, bool reducedMotion = false);

} // namespace NyroPanelMotion
