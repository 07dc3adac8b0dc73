#pragma once

#include "platform/qtuikit/ui_storyboard.h"

#include <memory>

namespace velmorant {

/// Registers the collage scene ("CollageViewController"), pushed from any screen by the segue
/// "showCollage" (the screen performing it sets the collage's inputs in its `prepareForSegue`), and the
/// publish-media modal's scene ("PublishPhotoModalViewController").
void registerCollageScenes(const std::shared_ptr<platform::uik::UIStoryboard> &storyboard);

} // namespace velmorant
