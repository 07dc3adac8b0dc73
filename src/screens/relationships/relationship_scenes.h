#pragma once

#include "platform/qtuikit/ui_storyboard.h"

#include <memory>

namespace velmorant {

/// Registers the followers and following screen: the tab scene both features share (in a navigation
/// controller, replacing the shell's placeholder) and the bare screen a feature without a tab pushes.
void registerRelationshipScenes(const std::shared_ptr<platform::uik::UIStoryboard> &storyboard);

} // namespace velmorant
