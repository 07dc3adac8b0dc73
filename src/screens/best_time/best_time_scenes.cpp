/*
 * Registers the best-time screen with the storyboard in two forms: under the feature's tab
 * identifier, a new screen wrapped in a navigation controller, and under its plain screen
 * identifier, the bare screen. Each form is registered only when the feature reports that
 * identifier.
 */
#include "best_time_scenes.h"

#include "best_time_view_controller.h"
#include "platform/qtuikit/ui_navigation_controller.h"
#include "shell/catalogue/app_feature.h"
#include "shell/tabbar/tab_bar_controller.h"

namespace velmorant {

namespace uik = platform::uik;

void registerBestTimeScenes(const std::shared_ptr<uik::UIStoryboard> &storyboard)
{
    const AppFeature feature(AppFeature::bestTimeToPost);
    if (const auto tab = TabBarController::tabIdentifier(feature)) {
        storyboard->registerScene(*tab, [] {
            return uik::UINavigationController::withRoot(std::make_shared<BestTimeViewController>());
        });
    }
    if (const auto screen = feature.viewControllerIdentifier())
        storyboard->registerScene(*screen, [] { return std::make_shared<BestTimeViewController>(); });
}

} // namespace velmorant
