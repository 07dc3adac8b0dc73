#pragma once

#include "platform/qtuikit/ui_storyboard.h"

#include <memory>

namespace velmorant {

/// Registers every scene of the app in the storyboard ("MainStoryboard"): the dialogs', the shell's and each
/// screen's, as the app launches with them.
void registerAppScenes(const std::shared_ptr<platform::uik::UIStoryboard> &storyboard);

} // namespace velmorant
