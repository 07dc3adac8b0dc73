#include "relationship_scenes.h"

#include "platform/qtuikit/ui_navigation_controller.h"
#include "relationship_view_controller.h"
#include "shell/catalogue/app_feature.h"
#include "shell/tabbar/tab_bar_controller.h"

namespace velmorant {

namespace uik = platform::uik;

void registerRelationshipScenes(const std::shared_ptr<uik::UIStoryboard> &storyboard)
{
    // Both features share one screen base name, so these are the same two scenes twice.
    for (const AppFeature feature : {AppFeature(AppFeature::followers), AppFeature(AppFeature::following)}) {
        const std::optional<QString> screenIdentifier = feature.viewControllerIdentifier();
        if (!screenIdentifier)
            continue;
        storyboard->registerScene(*screenIdentifier,
                                  [] { return std::make_shared<RelationshipViewController>(); });
        if (const std::optional<QString> tab = TabBarController::tabIdentifier(feature))
            storyboard->registerScene(*tab, [board = std::weak_ptr(storyboard), screenIdentifier] {
                // The screen comes from the storyboard too, so that its segues find their scenes.
                auto root = board.lock() ? board.lock()->instantiate(*screenIdentifier) : nullptr;
                return root ? uik::UINavigationController::withRoot(root) : nullptr;
            });
    }
}

} // namespace velmorant
