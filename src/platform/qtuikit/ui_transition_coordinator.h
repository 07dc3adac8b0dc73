#pragma once

#include "platform/dispatch/clock.h"

#include <functional>
#include <memory>
#include <vector>

namespace velmorant::platform::uik {

/// What a change of the window's size hands the screens: blocks that run with the change, once every
/// screen has its new size, and blocks that run after it has ended, on the main queue, once the
/// transition's time has passed (so tests move the clock instead of waiting). Main thread only.
class UIViewControllerTransitionCoordinator
{
public:
    using Block = std::function<void()>;

    explicit UIViewControllerTransitionCoordinator(Duration duration)
        : m_duration(duration)
    {
    }

    Duration transitionDuration() const { return m_duration; }
    /// Either block may be empty. Answers whether the blocks were taken: false once the transition runs.
    bool animateAlongsideTransition(Block animation, Block completion = {});

    /// Runs the transition: the animation blocks now, the completions when it has ended. The coordinator
    /// keeps itself alive until then.
    static void run(const std::shared_ptr<UIViewControllerTransitionCoordinator> &coordinator);

private:
    Duration m_duration;
    std::vector<Block> m_animations;
    std::vector<Block> m_completions;
    bool m_running = false;
};

} // namespace velmorant::platform::uik
