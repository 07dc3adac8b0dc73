/*
 * Registers the two detail screens with the storyboard, along with the push segues that open them
 * from any screen. A screen can therefore reach either detail by segue name alone.
 */
#include "detail_scenes.h"

#include "element_detail_view_controller.h"
#include "platform/qtuikit/ui_text_view.h"
#include "user_detail_view_controller.h"

namespace velmorant {

namespace uik = platform::uik;

void registerDetailScenes(const std::shared_ptr<uik::UIStoryboard> &storyboard)
{
    storyboard->registerScene(UserDetailViewController::SceneIdentifier,
                              [] { return std::make_shared<UserDetailViewController>(); });
    storyboard->registerScene(QStringLiteral("ElementDetailViewController"),
                              [] { return std::make_shared<ElementDetailViewController>(); });
    // The element detail is registered under a literal name and the profile detail under its
    // class's identifier. Each segue must use the same identifier as its scene.
    storyboard->registerSegue(uik::UIStoryboard::AnySource, QStringLiteral("showElementDetail"),
                              QStringLiteral("ElementDetailViewController"), uik::UIStoryboard::SegueKind::push);
    storyboard->registerSegue(uik::UIStoryboard::AnySource, QStringLiteral("showProfileDetail"),
                              UserDetailViewController::SceneIdentifier, uik::UIStoryboard::SegueKind::push);
}

} // namespace velmorant
