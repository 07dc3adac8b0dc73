/*
 * Builds and holds the one process-wide set of growth services. defaults() wires each slot to the
 * app's real singletons and platform calls. shared() creates that set on first use. install()
 * overwrites the shared set slot by slot and returns the set that was there before. config() reads
 * remote parameters through whichever configuration is installed at the time of the call.
 */
#include "growth_services.h"

#include "core/config/app_config_swift.h"
#include "core/config/remote_configuration.h"
#include "rate_app_view_controller.h"
#include "shell/catalogue/app_manager.h"
#include "shell/user/app_user_manager.h"
#include "social/twitter/twitter_manager_swift.h"
#include "ui_kit/share/share_activity_sheet.h"

namespace velmorant {

AppConfigSwift GrowthServices::config()
{
    return AppConfigSwift(shared().configuration);
}

GrowthServices GrowthServices::defaults()
{
    GrowthServices services;
    services.catalogue = &AppManager::shared();
    services.configuration = RemoteConfiguration::shared();
    services.isUserLoggedInToCurrentPlatform = [] {
        return AppUserManager::sharedInstance().isUserLoggedInToCurrentPlatform();
    };
    // The slot holds an empty lambda, not an empty function, so callers can invoke it without
    // checking and nothing happens.
    services.showNotificationPrompt = [] {
    };
    services.postTweet = [](const QString &text, Completion completion) {
        TwitterManagerSwift::tweet(text, std::nullopt, std::nullopt, std::move(completion));
    };
    services.follow = [](const QString &userId, Completion completion) {
        TwitterManagerSwift::followUserWithUserID(userId, std::move(completion));
    };
    services.shareSheet = ShareActivitySheet::shared();
    services.reviewRequester = std::make_shared<DesktopReviewRequester>();
    return services;
}

GrowthServices &GrowthServices::shared()
{
    // Built from defaults() on the first call only; install() modifies this same object, so
    // references handed out earlier see the change.
    static GrowthServices services = defaults();
    return services;
}

GrowthServices GrowthServices::install(GrowthServices services)
{
    GrowthServices &current = shared();
    // Copied before any slot changes, so the returned set is the state as it was on entry.
    GrowthServices previous = current;
    const GrowthServices own = defaults();
    // A slot counts as empty when it tests false: a null pointer, a null shared_ptr or an empty
    // std::function. The fallback is a fresh default, not the current slot. For example,
    // installing a set with only postTweet filled resets every other slot to the app's own,
    // including slots an earlier install had replaced.
    const auto pick = [](auto &slot, auto given, auto fallback) {
        slot = given ? std::move(given) : std::move(fallback);
    };
    pick(current.catalogue, services.catalogue, own.catalogue);
    pick(current.configuration, std::move(services.configuration), own.configuration);
    pick(current.isUserLoggedInToCurrentPlatform, std::move(services.isUserLoggedInToCurrentPlatform),
         own.isUserLoggedInToCurrentPlatform);
    pick(current.showNotificationPrompt, std::move(services.showNotificationPrompt),
         own.showNotificationPrompt);
    pick(current.postTweet, std::move(services.postTweet), own.postTweet);
    pick(current.follow, std::move(services.follow), own.follow);
    pick(current.shareSheet, std::move(services.shareSheet), own.shareSheet);
    pick(current.reviewRequester, std::move(services.reviewRequester), own.reviewRequester);
    return previous;
}

} // namespace velmorant
