#pragma once

#include "core/utils/platform_kind.h"
#include "platform/foundation/error.h"
#include "platform/qtuikit/ui_bar_button_item.h"

#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace velmorant {

namespace platform::uik {
class UIViewController;
}

/// What the screen kit asks of the tab bar, which the app shell builds.
class TabBarHost
{
public:
    virtual ~TabBarHost() = default;
    virtual void enableTabBar(bool enabled) = 0;
    virtual void hideTip() = 0;
    /// Once per tab bar: lets the feature screens on top of the tabs preload their content.
    virtual void preloadFeaturesIfNeeded() = 0;
    virtual int tabCount() const = 0;
    virtual bool isInAppTabBar(const platform::uik::UIViewController &screen) const = 0;
};

/// Signs the user out when the error alert finds a revoked login.
class AuthSignOut
{
public:
    virtual ~AuthSignOut() = default;
    virtual void signOut() = 0;
};

/// The calls the screen kit makes upward into the app shell (which is built on top of it): the shell
/// installs them at start-up. A slot left empty does nothing (answers false or none).
struct ShellHooks
{
    using LoginCompletion = std::function<void(std::optional<platform::Error> error)>;
    using BarItemFactory = std::function<std::shared_ptr<platform::uik::UIBarButtonItem>(
        std::function<void()> handler, const QString &eventName)>;

    /// The login pop-up for a platform and the permissions it needs.
    std::function<void(int platform, const QSet<QString> &permissions, LoginCompletion completion)> showLogin;
    /// The navigation-bar buttons that open the settings, the share-the-app prompt and the rating prompt.
    std::function<std::shared_ptr<platform::uik::UIBarButtonItem>(
        std::function<void()> handler, const QString &eventName, std::function<void()> dismissionHandler)>
        settingsBarAction;
    BarItemFactory shareAppBarAction;
    BarItemFactory rateAppBarAction;
    std::function<bool()> isRateAppEligible;
    std::function<bool()> showRateAppIfNeeded;
    std::function<bool(bool forced)> showFollowPageAutomatically;
    /// The older screens' social-page prompt and share-the-app prompt, each answering whether it showed.
    std::function<bool()> showFanPageModalAutomatically;
    std::function<bool(const std::shared_ptr<platform::uik::UIBarButtonItem> &anchor)>
        showShareAppAutomatically;
    /// Makes sure the user is signed in to the platform (and to the backend) with the permissions.
    std::function<void(int platform, const QSet<QString> &permissions, LoginCompletion completion)>
        ensureLogin;
    /// The social network of the app the catalogue names as the current one.
    std::function<Platform()> currentAppPlatform;
    /// The catalogue's text for (type, name, platform, key), the most specific key first; none without one.
    std::function<std::optional<QString>(const QString &type, const QString &name, Platform platform,
                                         const QString &key)>
        localizedAppString;
    std::shared_ptr<TabBarHost> tabBar;
    std::shared_ptr<AuthSignOut> authSignOut;
    /// The storyboard's first screen, made anew (the restart after a sign-out).
    std::function<std::shared_ptr<platform::uik::UIViewController>()> initialScene;

    static ShellHooks &shared();
    /// Installs the shell's hooks; returns the previous ones (tests put them back).
    static ShellHooks install(ShellHooks hooks);
};

} // namespace velmorant
