#pragma once

#include "ui_kit/hooks/shell_hooks.h"

#include <memory>

namespace velmorant {

namespace platform::uik {
class UIStoryboard;
}

/// Registers the growth pop-ups (app details, share the app, rating, following the maker's page) in the
/// storyboard under their class names.
void registerGrowthScenes(const std::shared_ptr<platform::uik::UIStoryboard> &storyboard);

/// Fills the screen kit's hooks that the growth prompts answer: the share and rating buttons, the rating
/// decision and the follow-our-page prompt. The other hooks are left as they are.
void installGrowthHooks(ShellHooks &hooks);

/// Makes the milestones of the run promote apps: the promotion runs at each milestone reached while no
/// pop-up is on display.
void installPromotionAtMilestones();

} // namespace velmorant
