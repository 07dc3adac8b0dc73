/*
 * Registers with the storyboard the collage screen, a push segue to it from any source, and the
 * publish modal's scene. Each scene's factory makes a new controller each time it is called.
 */
#include "collage_scenes.h"

#include "collage_view_controller.h"
#include "sharing/publish_modal/publish_photo_modal_view_controller.h"

namespace velmorant {

namespace uik = platform::uik;

void registerCollageScenes(const std::shared_ptr<uik::UIStoryboard> &storyboard)
{
    storyboard->registerScene(CollageInputs::sceneIdentifier, [] { return std::make_shared<CollageViewController>(); });
    storyboard->registerSegue(uik::UIStoryboard::AnySource, CollageInputs::segueIdentifier,
                              CollageInputs::sceneIdentifier, uik::UIStoryboard::SegueKind::push);
    storyboard->registerScene(PublishPhotoModalViewController::sceneIdentifier,
                              [] { return std::make_shared<PublishPhotoModalViewController>(); });
}

} // namespace velmorant
