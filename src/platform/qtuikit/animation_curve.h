#pragma once

namespace velmorant::platform::uik {

/// How an animation's value moves over its time: the progress (0 at the start, 1 at the end) at a fraction
/// of the duration. The eased curves are the cubic Béziers UIKit names; the spring is a damped oscillator
/// that may overshoot 1 before it settles, and is tuned to settle within the duration.
class AnimationCurve
{
public:
    enum class Kind { linear, easeIn, easeOut, easeInOut, spring };

    static AnimationCurve linear() { return AnimationCurve(Kind::linear); }
    static AnimationCurve easeIn() { return AnimationCurve(Kind::easeIn); }
    static AnimationCurve easeOut() { return AnimationCurve(Kind::easeOut); }
    static AnimationCurve easeInOut() { return AnimationCurve(Kind::easeInOut); }
    /// A damping ratio of 1 comes to rest without overshooting, smaller ones oscillate; the initial velocity
    /// is in whole distances per second (1 covers the distance in one second at the start's speed).
    static AnimationCurve spring(double dampingRatio, double initialVelocity);

    Kind kind() const { return m_kind; }
    double dampingRatio() const { return m_damping; }
    double initialVelocity() const { return m_velocity; }

    /// The progress at `fraction` of a duration of `durationSeconds` (which only the spring's initial
    /// velocity depends on). 0 before the start and exactly 1 from the end on.
    double progress(double fraction, double durationSeconds = 1.0) const;

    bool operator==(const AnimationCurve &) const = default;

private:
    explicit AnimationCurve(Kind kind)
        : m_kind(kind)
    {
    }

    Kind m_kind = Kind::easeInOut;
    double m_damping = 1;
    double m_velocity = 0;
};

} // namespace velmorant::platform::uik
