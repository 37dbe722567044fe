#include "ui/NyroPanelMotion.h"

#include <QPointF>

namespace NyroPanelMotion {

QEasingCurve timingCurve()
{
    // The timing function works in single precision; rounding the control points the same way keeps
    // frame and content curves identical.
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(float(c1x), float(c1y)), QPointF(float(c2x), float(c2y)),
                                QPointF(1.0, 1.0));
    return curve;
}

QEasingCurve easeInOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    return curve;
}

ViewAnimation viewAnimation(bool isClosing, bool reducedMotion)
{
    if (reducedMotion)
        return {msec(reducedFadeDuration), QEasingCurve(QEasingCurve::Linear)};
    return {msec(isClosing ? closeDuration : openDuration), timingCurve()};
}

} // namespace NyroPanelMotion
