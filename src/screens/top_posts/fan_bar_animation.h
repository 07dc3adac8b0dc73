#pragma once

#include "platform/dispatch/scheduler.h"
#include "platform/qtuikit/ui_control.h"

#include <QPointer>
#include <vector>

namespace velmorant::top_posts {

/// The first rows of a list grow their fan bars together: each bar from nothing to its width, ease-out,
/// the top tweet's over 2 s and the others in proportion to their share (2 × v / top), while the labels
/// count up from "0.00%" to their percentages in ticks of 0.1 s (20 at most). Main thread only.
class FanBarAnimation
{
public:
    static constexpr double topSeconds = 2.0;
    static constexpr double tickSeconds = 0.1;
    static constexpr int ticks = 20;

    struct Bar
    {
        QPointer<platform::uik::UIView> bar;
        QPointer<platform::uik::UILabel> label;
        /// The width the bar grows to.
        qreal width = 0;
        /// What the label counts up to, in percent.
        float percentage = 0;
    };

    FanBarAnimation() = default;
    FanBarAnimation(const FanBarAnimation &) = delete;
    FanBarAnimation &operator=(const FanBarAnimation &) = delete;

    /// Starts the bars, the first being the top tweet's; `top` is its percentage.
    void start(std::vector<Bar> bars, float top);
    /// Stops the counting: the labels keep what they show.
    void stop() { m_timer.invalidate(); }
    /// Whether the labels are still counting.
    bool isCounting() const { return m_timer.isActive(); }

private:
    void tick();

    platform::Timer m_timer;
    std::vector<Bar> m_bars;
    float m_top = 0;
    float m_value = 0;
};

} // namespace velmorant::top_posts
