/*
 * Builds easing curves from two control points for the window's animations. The named curves are
 * created on first use and then shared by reference, so callers must not expect a copy of their
 * own.
 */
#pragma once

#include <QEasingCurve>

// The timing curves of the window's animations, as cubic Bézier control points.
namespace AnimationTiming {

inline QEasingCurve cubicBezier(double x1, double y1, double x2, double y2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // The segment starts at (0, 0) implicitly; ending at (1, 1) makes the animation finish exactly
    // at its end value.
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return curve;
}

inline const QEasingCurve &easeIn()
{
    static const QEasingCurve curve = cubicBezier(0.42, 0, 1, 1);
    return curve;
}

inline const QEasingCurve &easeOut()
{
    static const QEasingCurve curve = cubicBezier(0, 0, 0.58, 1);
    return curve;
}

inline const QEasingCurve &easeInEaseOut()
{
    static const QEasingCurve curve = cubicBezier(0.42, 0, 0.58, 1);
    return curve;
}

} // namespace AnimationTiming
