/*
 * Collects the blocks handed out for a size transition and runs them through the shared animator:
 * the animation blocks inside its animate call, the completions from its end callback.
 */
#include "ui_transition_coordinator.h"

#include "animator.h"

namespace velmorant::platform::uik {

bool UIViewControllerTransitionCoordinator::animateAlongsideTransition(Block animation, Block completion)
{
    if (m_running)
        return false;
    if (animation)
        m_animations.push_back(std::move(animation));
    if (completion)
        m_completions.push_back(std::move(completion));
    return true;
}

void UIViewControllerTransitionCoordinator::run(
    const std::shared_ptr<UIViewControllerTransitionCoordinator> &coordinator)
{
    // Set before the animator starts, so a block that tries to add more blocks once the transition
    // runs is refused.
    coordinator->m_running = true;
    // Each lambda holds its own copy of the shared pointer, which keeps the coordinator and its
    // block lists alive while the animator still holds either lambda.
    Animator::shared().animate(
        coordinator->m_duration,
        [coordinator] {
            for (const Block &animation : coordinator->m_animations)
                animation();
        },
        [coordinator](bool) {
            for (const Block &completion : coordinator->m_completions)
                completion();
        });
}

} // namespace velmorant::platform::uik
