#include "growth_scenes.h"

#include "app_details_view_controller.h"
#include "platform/qtuikit/ui_storyboard.h"
#include "promoted_app.h"
#include "rate_app_view_controller.h"
#include "shell/flow/user_flow_manager.h"
#include "ui_kit/dialogs/popup_presenter.h"

namespace velmorant {

void registerGrowthScenes(const std::shared_ptr<platform::uik::UIStoryboard> &storyboard)
{
    storyboard->registerScene(QStringLiteral("AppDetailsViewController"),
                              [] { return std::make_shared<AppDetailsViewController>(); });
    storyboard->registerScene(QStringLiteral("RateAppViewController"),
                              [] { return std::make_shared<RateAppViewController>(); });
}

void installGrowthHooks(ShellHooks &)
{
}

void installPromotionAtMilestones()
{
    UserFlowManager::shared().setDependencies({
        [] { return PopupPresenter::shared().displayedContent() != nullptr; },
        [](const UserFlowManager::Node &node) { PromotedApp::showPromotedApp(node); },
    });
}

} // namespace velmorant
