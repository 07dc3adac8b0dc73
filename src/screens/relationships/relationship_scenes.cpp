#include "relationship_scenes.h"

#include "platform/qtuikit/ui_navigation_controller.h"
#include "relationship_view_controller.h"
#include "shell/catalogue/app_feature.h"
#include "shell/tabbar/tab_bar_controller.h"

namespace velmorant {

namespace uik = platform::uik;

void registerRelationshipScenes(const std::shared_ptr<uik::UIStoryboard> &storyboard)
{
    for (const AppFeature feature : {AppFeature(AppFeature::followers), AppFeature(AppFeature::following)}) {
        if (const std::optional<QString> tab = TabBarController::tabIdentifier(feature))
            storyboard->registerScene(*tab, [] {
                return uik::UINavigationController::withRoot(std::make_shared<RelationshipViewController>());
            });
        if (const std::optional<QString> screen = feature.viewControllerIdentifier())
            storyboard->registerScene(*screen, [] { return std::make_shared<RelationshipViewController>(); });
    }
}

} // namespace velmorant
