/*
 * Registers the dashboard's storyboard scenes. The feature's identifier gets a scene that builds a
 * bare DashboardViewController. When the tab bar has an identifier for the feature, a second scene
 * builds an instance through the first and wraps it in a navigation controller.
 */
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
    const std::optional<QString> screen = feature.viewControllerIdentifier();
    // Without an identifier for the feature, neither scene is registered.
    if (!screen)
        return;
    storyboard->registerScene(*screen, [] { return std::make_shared<DashboardViewController>(); });
    // The dashboard in the tab comes from the storyboard too, so that its segues (the hashtags) find it.
    if (const std::optional<QString> tab = TabBarController::tabIdentifier(feature))
        storyboard->registerScene(*tab, [board = std::weak_ptr<uik::UIStoryboard>(storyboard), id = *screen] {
            // The factory captures the storyboard weakly; once it is gone, a directly built
            // dashboard is wrapped instead.
            auto held = board.lock();
            return uik::UINavigationController::withRoot(held ? held->instantiate(id)
                                                              : std::make_shared<DashboardViewController>());
        });
}

} // namespace velmorant
