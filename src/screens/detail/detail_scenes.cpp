#include "detail_scenes.h"

#include "user_detail_view_controller.h"

namespace velmorant {

namespace uik = platform::uik;

void registerDetailScenes(const std::shared_ptr<uik::UIStoryboard> &storyboard)
{
    storyboard->registerScene(UserDetailViewController::SceneIdentifier,
                              [] { return std::make_shared<UserDetailViewController>(); });
    // The element detail registers its own scene under this name; the segue only needs the name.
    storyboard->registerSegue(uik::UIStoryboard::AnySource, QStringLiteral("showElementDetail"),
                              QStringLiteral("ElementDetailViewController"), uik::UIStoryboard::SegueKind::push);
    storyboard->registerSegue(uik::UIStoryboard::AnySource, QStringLiteral("showProfileDetail"),
                              UserDetailViewController::SceneIdentifier, uik::UIStoryboard::SegueKind::push);
}

} // namespace velmorant
