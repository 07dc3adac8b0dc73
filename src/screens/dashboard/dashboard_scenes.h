#pragma once

#include "platform/qtuikit/ui_storyboard.h"

#include <memory>

namespace velmorant {

/// Puts the dashboard in its tab: the feature's own scene is the bare dashboard (for a tab bar that pushes
/// it), and the tab's scene (registered after the shell's, whose placeholder it replaces) is that scene
/// inside a navigation controller.
void registerDashboardScenes(const std::shared_ptr<platform::uik::UIStoryboard> &storyboard);

} // namespace velmorant
