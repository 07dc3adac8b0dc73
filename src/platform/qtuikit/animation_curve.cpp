#include "animation_curve.h"

#include <algorithm>
#include <cmath>

namespace velmorant::platform::uik {

namespace {

/// A timing Bézier from (0, 0) to (1, 1) through the control points (x1, y1) and (x2, y2): the y at which
/// the curve's x equals t.
double cubicBezier(double x1, double y1, double x2, double y2, double t)
{
    auto coordinate = [](double p1, double p2, double s) {
        const double u = 1 - s;
        return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
    };
    auto slope = [](double p1, double p2, double s) {
        const double u = 1 - s;
        return 3 * u * u * p1 + 6 * u * s * (p2 - p1) + 3 * s * s * (1 - p2);
    };
    // Newton's method converges in a few steps on these gentle curves; bisection catches a flat slope.
    double s = t;
    for (int i = 0; i < 8; ++i) {
        const double error = coordinate(x1, x2, s) - t;
        if (std::abs(error) < 1e-9)
            return coordinate(y1, y2, s);
        const double d = slope(x1, x2, s);
        if (std::abs(d) < 1e-6)
            break;
        s = std::clamp(s - error / d, 0.0, 1.0);
    }
    double low = 0, high = 1;
    s = t;
    for (int i = 0; i < 60; ++i) {
        const double x = coordinate(x1, x2, s);
        if (std::abs(x - t) < 1e-9)
            break;
        (x < t ? low : high) = s;
        s = (low + high) / 2;
    }
    return coordinate(y1, y2, s);
}

/// The damped oscillator x'' + 2ζω x' + ω² x = ω² with x(0) = 0, x'(0) = v, over a time of 1; ω is chosen
/// so that the envelope has decayed to about e⁻⁷ (0.1 %) at the end.
double springProgress(double damping, double velocity, double t)
{
    const double zeta = std::max(damping, 0.01);
    if (zeta < 1) {
        const double omega = 7 / zeta;
        const double damped = omega * std::sqrt(1 - zeta * zeta);
        const double decay = std::exp(-zeta * omega * t);
        return 1 - decay * (std::cos(damped * t) + (zeta * omega - velocity) / damped * std::sin(damped * t));
    }
    if (zeta == 1) {
        const double omega = 7;
        return 1 - std::exp(-omega * t) * (1 + (omega - velocity) * t);
    }
    const double root = std::sqrt(zeta * zeta - 1);
    const double omega = 7 / (zeta - root);
    const double slow = omega * (-zeta + root);
    const double fast = omega * (-zeta - root);
    const double c1 = (-velocity - fast) / (slow - fast);
    return 1 - (c1 * std::exp(slow * t) + (1 - c1) * std::exp(fast * t));
}

} // namespace

AnimationCurve AnimationCurve::spring(double dampingRatio, double initialVelocity)
{
    AnimationCurve curve(Kind::spring);
    curve.m_damping = std::isfinite(dampingRatio) ? std::max(dampingRatio, 0.0) : 1.0;
    curve.m_velocity = std::isfinite(initialVelocity) ? initialVelocity : 0.0;
    return curve;
}

double AnimationCurve::progress(double fraction, double durationSeconds) const
{
    if (!(fraction > 0))
        return 0;
    if (fraction >= 1)
        return 1;
    switch (m_kind) {
    case Kind::linear:
        return fraction;
    case Kind::easeIn:
        return cubicBezier(0.42, 0, 1, 1, fraction);
    case Kind::easeOut:
        return cubicBezier(0, 0, 0.58, 1, fraction);
    case Kind::easeInOut:
        return cubicBezier(0.42, 0, 0.58, 1, fraction);
    case Kind::spring:
        // The velocity is per second; the oscillator runs on a time of 1 for the whole duration.
        return springProgress(m_damping, m_velocity * std::max(durationSeconds, 0.0), fraction);
    }
    return fraction;
}

} // namespace velmorant::platform::uik
