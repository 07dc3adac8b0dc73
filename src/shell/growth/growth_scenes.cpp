/*
 * Wires the growth prompts into the shell: storyboard scene factories, the screen kit's hook slots
 * and the user-flow manager's dependencies. Each function only stores lambdas that forward to the
 * prompts' static methods, so nothing is shown until the storyboard, a hook or a milestone calls
 * them. The three functions share no state here and may run in any order.
 */
#include "growth_scenes.h"

#include "app_details_view_controller.h"
#include "platform/qtuikit/ui_storyboard.h"
#include "promoted_app.h"
#include "rate_app_view_controller.h"
#include "share_app_view_controller.h"
#include "shell/flow/user_flow_manager.h"
#include "shell/prompts/fan_page_modal_view_controller.h"
#include "twitter_fan_page_view_controller.h"
#include "ui_kit/dialogs/popup_presenter.h"

namespace velmorant {

// Each factory makes a new, unloaded controller on every request, so instances share nothing; the
// string is the key under which that factory is registered.
void registerGrowthScenes(const std::shared_ptr<platform::uik::UIStoryboard> &storyboard)
{
    storyboard->registerScene(QStringLiteral("AppDetailsViewController"),
                              [] { return std::make_shared<AppDetailsViewController>(); });
    storyboard->registerScene(QStringLiteral("RateAppViewController"),
                              [] { return std::make_shared<RateAppViewController>(); });
    storyboard->registerScene(QStringLiteral("ShareAppViewController"),
                              [] { return std::make_shared<ShareAppViewController>(); });
    storyboard->registerScene(QStringLiteral("TwitterFanPageViewController"),
                              [] { return std::make_shared<TwitterFanPageViewController>(); });
}

void installGrowthHooks(ShellHooks &hooks)
{
    // Each hook hands back whatever the prompt's static method returns, such as the bar button
    // item, and moves the handler in rather than copying it.
    hooks.shareAppBarAction = [](std::function<void()> handler, const QString &eventName) {
        return ShareAppViewController::getBarButtonItemWithHandler(std::move(handler), eventName);
    };
    hooks.rateAppBarAction = [](std::function<void()> handler, const QString &eventName) {
        return RateAppViewController::getBarButtonItemWithHandler(std::move(handler), eventName);
    };
    hooks.isRateAppEligible = [] {
        return RateAppViewController::isRateAppEligible();
    };
    hooks.showRateAppIfNeeded = [] {
        return RateAppViewController::showRateAppIfNeeded();
    };
    hooks.showFollowPageAutomatically = [](bool forced) {
        return TwitterFanPageViewController::showAutomatically(forced);
    };
    hooks.showFanPageModalAutomatically = [] {
        return FanPageModalViewController::showAutomatically();
    };
    hooks.showShareAppAutomatically = [](const std::shared_ptr<uik::UIBarButtonItem> &anchor) {
        return ShareAppViewController::showAutomaticallyWithBarButtonItem(anchor);
    };
}

void installPromotionAtMilestones()
{
    // The first dependency reports whether a pop-up is already on display. The second promotes an
    // app for the node reached and drops showPromotedApp's result, because this dependency returns
    // nothing.
    UserFlowManager::shared().setDependencies({
        [] { return PopupPresenter::shared().displayedContent() != nullptr; },
        [](const UserFlowManager::Node &node) { PromotedApp::showPromotedApp(node); },
    });
}

} // namespace velmorant
