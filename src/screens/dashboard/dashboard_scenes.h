#pragma once

#include "platform/qtuikit/ui_storyboard.h"

#include <memory>

namespace velmorant {

/// Puts the dashboard in its tab: the tab's scene (registered after the shell's, whose placeholder it
/// replaces) is the dashboard inside a navigation controller, and the feature's own scene is the bare
/// dashboard for a tab bar that pushes it.
void registerDashboardScenes(const std::shared_ptr<platform::uik::UIStoryboard> &storyboard);

} // namespace velmorant
