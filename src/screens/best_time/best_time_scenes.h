#pragma once

#include "platform/qtuikit/ui_storyboard.h"

#include <memory>

namespace velmorant {

/// Registers the best-time screen: its tab ("BestTimeNavigationController", the screen in a navigation
/// controller) and the screen alone ("BestTimeViewController"), which the tab bar pushes when the feature
/// has no tab.
void registerBestTimeScenes(const std::shared_ptr<platform::uik::UIStoryboard> &storyboard);

} // namespace velmorant
