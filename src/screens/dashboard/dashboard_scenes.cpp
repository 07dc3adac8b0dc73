#include "dashboard_scenes.h"

#include "dashboard_view_controller.h"
#include "platform/qtuikit/ui_navigation_controller.h"
#include "shell/catalogue/app_feature.h"
#include "shell/tabbar/tab_bar_controller.h"

namespace velmorant {

namespace uik = platform::uik;

void registerDashboardScenes(const std::shared_ptr<uik::UIStoryboard> &storyboard)
{
    const AppFeature feature(AppFeature::dashboard);
    if (const std::optional<QString> tab = TabBarController::tabIdentifier(feature))
        storyboard->registerScene(*tab, [] {
            return uik::UINavigationController::withRoot(std::make_shared<DashboardViewController>());
        });
    if (const std::optional<QString> screen = feature.viewControllerIdentifier())
        storyboard->registerScene(*screen, [] { return std::make_shared<DashboardViewController>(); });
}

} // namespace velmorant
