#pragma once

#include "platform/qtuikit/ui_storyboard.h"

#include <memory>

namespace velmorant {

/// Registers the profile detail's scene ("UserDetailViewController") and the segues that open the two
/// detail screens from any screen: "showElementDetail" (the scene "ElementDetailViewController") and
/// "showProfileDetail", both pushed. The screen performing one sets the detail's inputs in its
/// `prepareForSegue`.
void registerDetailScenes(const std::shared_ptr<platform::uik::UIStoryboard> &storyboard);

} // namespace velmorant
