#pragma once

#include "platform/qtuikit/ui_storyboard.h"

#include <memory>

namespace velmorant {

/// Registers the two detail scenes ("UserDetailViewController", "ElementDetailViewController") and the
/// segues that open them from any screen, both pushed: "showElementDetail" and "showProfileDetail". The
/// screen performing one sets the detail's inputs in its `prepareForSegue`.
void registerDetailScenes(const std::shared_ptr<platform::uik::UIStoryboard> &storyboard);

} // namespace velmorant
