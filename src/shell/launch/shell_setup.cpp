#include "shell_setup.h"

#include "app_user_access.h"
#include "core/utils/storyboard_host.h"
#include "platform/dispatch/scheduler.h"
#include "platform/qtuikit/ui_navigation_controller.h"
#include "platform/twitterkit/twitter_kit.h"
#include "shell/catalogue/app_manager.h"
#include "shell/flow/user_flow_manager.h"
#include "shell/growth/growth_scenes.h"
#include "shell/growth/growth_services.h"
#include "shell/login/login_view_controller.h"
#include "shell/prompts/app_launch_message_view_controller.h"
#include "shell/prompts/app_update_view_controller.h"
#include "shell/prompts/notification_auth_request_view_controller.h"
#include "shell/prompts/notification_permission_alert.h"
#include "shell/settings/app_settings_address.h"
#include "shell/settings/settings_view_controller.h"
#include "shell/tabbar/feature_placeholder_view_controller.h"
#include "shell/tabbar/tab_bar_controller.h"
#include "shell/user/app_user_manager.h"
#include "shell/user/app_user_manager_swift.h"
#include "shell/user/consent_modal_view_controller.h"
#include "social/twitter/twitter_manager.h"
#include "splash_screen_view_controller.h"
#include "ui_kit/dialogs/popup_presenter.h"
#include "ui_kit/hooks/shell_hooks.h"

#include <QHostAddress>
#include <QLoggingCategory>

namespace velmorant {

namespace uik = platform::uik;

namespace {
const QString kMainStoryboard = QStringLiteral("MainStoryboard");
Q_LOGGING_CATEGORY(lcShell, "velmorant.shell")

/// The REST address of Twitter that the app talks to.
QUrl twitterAddress()
{
    return platform::TwitterKit::shared().settings().restBaseUrl;
}

/// A revoked login ends the Twitter session alone. The anonymous backend user and its consent stay, so that
/// the launch that follows finds them and does not ask for the consent again.
class TwitterSignOut final : public AuthSignOut
{
public:
    void signOut() override { TwitterManager::logout(); }
};

/// The consent dialog of local runs and of the launch benchmark (VELMORANT_ACCEPT_CONSENT), which talk to the
/// simulated Twitter server: it accepts as soon as it is on screen, as the user of such a run would.
class AcceptingConsentModalViewController final : public ConsentModalViewController
{
protected:
    void viewDidAppear(bool animated) override
    {
        ConsentModalViewController::viewDidAppear(animated);
        std::weak_ptr<ConsentModalViewController> weak
            = std::static_pointer_cast<ConsentModalViewController>(shared_from_this());
        platform::MainQueue::async([weak] {
            auto dialog = weak.lock();
            if (!dialog)
                return;
            qCInfo(lcShell, "%s is set: the terms are accepted without a tap, for the Twitter server at %s",
                   AcceptConsentVariable, qPrintable(twitterAddress().toDisplayString()));
            dialog->accept();
        });
    }
};

/// The consent dialog. It accepts by itself only when asked to and only where no real account's consent is
/// at stake: in a run against a Twitter server on this machine.
std::shared_ptr<uik::UIViewController> makeConsentDialog()
{
    if (qEnvironmentVariableIsEmpty(AcceptConsentVariable))
        return std::make_shared<ConsentModalViewController>();
    if (talksToTwitterOnThisMachine())
        return std::make_shared<AcceptingConsentModalViewController>();
    qCWarning(lcShell, "%s is ignored: the app talks to Twitter at %s, not to a server on this machine",
              AcceptConsentVariable, qPrintable(twitterAddress().toDisplayString()));
    return std::make_shared<ConsentModalViewController>();
}

class MainStoryboardHost final : public StoryboardHost
{
public:
    std::shared_ptr<uik::UIStoryboard> storyboardOfRootScreen() const override
    {
        uik::UIWindow *window = appMainWindow();
        const auto root = window ? window->rootViewController() : nullptr;
        if (!root)
            return nullptr;
        if (auto own = root->storyboard())
            return own;
        return root->children().empty() ? nullptr : root->children().front()->storyboard();
    }
    std::shared_ptr<uik::UIViewController>
    instantiateFromMainStoryboard(const QString &identifier) const override
    {
        return uik::UIStoryboard::named(kMainStoryboard)->instantiate(identifier);
    }
};
} // namespace

bool talksToTwitterOnThisMachine()
{
    const QString host = twitterAddress().host();
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
        || QHostAddress(host).isLoopback();
}

void registerShellScenes(const std::shared_ptr<uik::UIStoryboard> &storyboard)
{
    registerLoginScene(storyboard);
    registerGrowthScenes(storyboard);
    storyboard->registerScene(QStringLiteral("ConsentModalViewController"), makeConsentDialog);
    storyboard->registerScene(QStringLiteral("SplashScreenViewController"),
                              [] { return std::make_shared<SplashScreenViewController>(); });
    storyboard->setInitialScene(QStringLiteral("SplashScreenViewController"));
    storyboard->registerScene(QStringLiteral("TabBarController"),
                              [] { return std::make_shared<TabBarController>(); });
    storyboard->registerScene(QStringLiteral("SettingsViewController"),
                              [] { return std::make_shared<SettingsViewController>(); });
    storyboard->registerScene(QStringLiteral("NotificationAuthRequestViewController"),
                              [] { return std::make_shared<NotificationAuthRequestViewController>(); });
    storyboard->registerScene(QStringLiteral("AppLaunchMessageViewController"),
                              [] { return std::make_shared<AppLaunchMessageViewController>(); });
    storyboard->registerScene(QStringLiteral("AppUpdateViewController"),
                              [] { return std::make_shared<AppUpdateViewController>(); });
    // Stand-ins until the features' own scenes are registered; a feature without screens gets none, so
    // that the storyboard has no scene for it and the tab bar makes no empty tab.
    for (const AppFeature &feature : AppFeature::allCases()) {
        const std::optional<QString> identifier = TabBarController::tabIdentifier(feature);
        if (!feature.hasScreen() || !identifier || storyboard->hasScene(*identifier))
            continue;
        storyboard->registerScene(*identifier, [] {
            return uik::UINavigationController::withRoot(
                std::make_shared<FeaturePlaceholderViewController>());
        });
    }
}

void connectAppUser()
{
    AppUserAccess access;
    access.isUserLoggedInToCurrentPlatform = [] {
        return AppUserManager::sharedInstance().isUserLoggedInToCurrentPlatform();
    };
    access.loadCurrentUser = [](AppUserAccess::ErrorCompletion completion) {
        AppUserManager::sharedInstance().loadCurrentUserWithCompletionHandler(
            [completion = std::move(completion)](std::shared_ptr<AppUser>, platform::OptionalError error) {
                completion(std::move(error));
            });
    };
    access.showConsent = [](AppUserAccess::Completion completion) {
        ConsentModalViewController::showWithCompletionHandler(std::move(completion));
    };
    access.deauthorizeApp = [](AppUserAccess::Completion completion) {
        AppUserManager::sharedInstance().deauthorizeAppWithCompletionHandler(completion);
    };
    access.sendEmailToSupport = [](platform::UrlOpener::Outcome outcome) {
        AppUserManagerSwift::shared().sendEmailToSupport(std::move(outcome));
    };
    access.showLogin = LoginViewController::shellHook();
    AppUserAccess::install(std::move(access));
}

void installCatalogueHooks(ShellHooks &hooks)
{
    hooks.currentAppPlatform = [] {
        const std::shared_ptr<App> app = AppManager::shared().currentApp();
        return app ? app->platform() : Platform::none;
    };
    hooks.localizedAppString = &AppManager::localizedAppString;
}

void installSettingsBarHook(ShellHooks &hooks)
{
    hooks.settingsBarAction = [](std::function<void()> handler, const QString &eventName,
                                 std::function<void()> dismissionHandler) {
        return SettingsViewController::getBarButtonItemWithHandler(
            [handler](uik::UIBarButtonItem &) {
                if (handler)
                    handler();
            },
            eventName, std::move(dismissionHandler));
    };
}

void installSignOutHooks(ShellHooks &hooks)
{
    hooks.authSignOut = std::make_shared<TwitterSignOut>();
    hooks.initialScene = [] {
        return uik::UIStoryboard::named(kMainStoryboard)->instantiateInitial();
    };
}

void installShellHooks()
{
    ShellHooks &hooks = ShellHooks::shared();
    hooks.showLogin
        = [](int platform, const QSet<QString> &permissions, ShellHooks::LoginCompletion completion) {
              if (const auto &show = AppUserAccess::shared().showLogin)
                  show(platform, permissions, std::move(completion));
          };
    hooks.ensureLogin = [](int platform, const QSet<QString> &permissions,
                           ShellHooks::LoginCompletion completion) {
        AppUserManager::sharedInstance().ensureLoginWithAuthProvider(
            Platform(platform), permissions,
            [completion = std::move(completion)](std::shared_ptr<AppUser>, platform::OptionalError error) {
                completion(std::move(error));
            });
    };
    installSettingsBarHook(hooks);
    hooks.tabBar = std::make_shared<CurrentTabBarHost>();
    installSignOutHooks(hooks);
    installCatalogueHooks(hooks);
    installGrowthHooks(hooks);
    // The follow-our-page prompt offers the notification prompt when it does not show itself.
    GrowthServices growth;
    growth.showNotificationPrompt = [] {
        NotificationAuthRequestViewController::instantiate()->showWithIsSourceStart(false);
    };
    GrowthServices::install(std::move(growth));
    // The milestones promote the maker's apps while no pop-up is on display.
    installPromotionAtMilestones();

    StoryboardHost::install(std::make_shared<MainStoryboardHost>());

    // The desktop has neither the system's permission dialog nor its settings page of the app.
    NotificationPermissionAlert::install();
    AppSettingsAddress::install();
}

} // namespace velmorant
