#include "top_posts_scenes.h"

#include "content_items_view_controller.h"
#include "platform/qtuikit/ui_navigation_controller.h"
#include "shell/catalogue/app_feature.h"
#include "shell/tabbar/tab_bar_controller.h"

namespace velmorant {

namespace uik = platform::uik;

void registerTopPostsScenes(const std::shared_ptr<uik::UIStoryboard> &storyboard)
{
    const AppFeature feature(AppFeature::lunderwick);
    const QString screenIdentifier
        = feature.viewControllerIdentifier().value_or(ContentItemsViewController::sceneIdentifier);
    std::weak_ptr<uik::UIStoryboard> board = storyboard;
    // Segues are looked up in the storyboard a screen came from, so the screen inside the tab's
    // navigation controller is given it too.
    const auto makeScreen = [board, screenIdentifier] {
        auto screen = std::make_shared<ContentItemsViewController>();
        if (auto owner = board.lock())
            screen->setStoryboard(owner, screenIdentifier);
        return screen;
    };
    storyboard->registerScene(screenIdentifier, makeScreen);
    if (const std::optional<QString> tab = TabBarController::tabIdentifier(feature)) {
        storyboard->registerScene(*tab, [makeScreen] { return uik::UINavigationController::withRoot(makeScreen()); });
    }
}

} // namespace velmorant
