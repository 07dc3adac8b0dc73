#pragma once

#include "platform/qtuikit/ui_storyboard.h"

#include <memory>

namespace velmorant {

/// Registers the hashtags detail scene ("DashboardChartViewController") and the segue "showTags" that
/// pushes it from any screen.
void registerDashboardChartScenes(const std::shared_ptr<platform::uik::UIStoryboard> &storyboard);

} // namespace velmorant
