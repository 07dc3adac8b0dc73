#pragma once

#include <memory>

namespace velmorant {

namespace platform::uik {
class UIStoryboard;
}

/// The word-cloud tab: its navigation scene, in place of the shell's placeholder.
void registerWordCloudScenes(const std::shared_ptr<platform::uik::UIStoryboard> &storyboard);

} // namespace velmorant
