#pragma once

#include "platform/qtuikit/ui_storyboard.h"

#include <memory>

namespace velmorant {

/// Registers the top-posts screen: as its feature's tab (the screen inside its navigation controller,
/// "ContentItemsNavigationController") and on its own ("ContentItemsViewController") for a feature pushed
/// without a tab. Registering after the shell's scenes replaces the shell's placeholder tab.
void registerTopPostsScenes(const std::shared_ptr<platform::uik::UIStoryboard> &storyboard);

} // namespace velmorant
