#pragma once

#include "platform/qtuikit/ui_storyboard.h"

#include <memory>

namespace velmorant {

/// Registers the dialogs' scenes in the storyboard ("MainStoryboard" in the app): "AlertViewController",
/// "AlertViewControllerSwift", "AlertImageViewController" and "LoadingViewController".
void registerDialogScenes(const std::shared_ptr<platform::uik::UIStoryboard> &storyboard);

} // namespace velmorant
