#pragma once

#include "platform/foundation/error.h"

#include <QString>
#include <functional>
#include <memory>

namespace velmorant {

class AppConfigSwift;
class AppManager;
class RemoteConfiguration;
class ShareActivitySheet;
class ReviewRequester;

/// What the growth prompts (promoted app, share the app, rating, following the maker's page) need from the
/// layers around them. Each slot starts with the app's real service; tests, and the parts of the shell
/// built after these prompts, install their own. Main thread only.
struct GrowthServices
{
    using Completion = std::function<void(platform::OptionalError error)>;

    /// The catalogue of the maker's apps, the running one among them.
    AppManager *catalogue = nullptr;
    /// The configuration the remote parameters are read from.
    std::shared_ptr<RemoteConfiguration> configuration;
    /// Whether the user is signed in to the platform the app serves.
    std::function<bool()> isUserLoggedInToCurrentPlatform;
    /// The notification-permission prompt, offered when the user is not asked to follow the page.
    std::function<void()> showNotificationPrompt;
    /// Posts a tweet with the text alone.
    std::function<void(const QString &text, Completion completion)> postTweet;
    /// Follows the account with the id.
    std::function<void(const QString &userId, Completion completion)> follow;
    std::shared_ptr<ShareActivitySheet> shareSheet;
    std::shared_ptr<ReviewRequester> reviewRequester;

    /// The services in use; the app's own until something else is installed.
    static GrowthServices &shared();
    /// Installs the services (an empty slot keeps the app's own); answers the previous ones.
    static GrowthServices install(GrowthServices services);
    /// The app's own services.
    static GrowthServices defaults();
    /// The remote parameters of the configuration in use.
    static AppConfigSwift config();
};

} // namespace velmorant
