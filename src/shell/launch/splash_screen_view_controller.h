#pragma once

#include "platform/foundation/error.h"
#include "platform/qtuikit/ui_control.h"
#include "ui_kit/base/base_view_controller_swift.h"

#include <functional>
#include <memory>

namespace velmorant {

/// The first screen: a loading text while it runs, once, the launch chain: the start-up routine, the
/// app-update prompt, the launch message, the user record, consent and the notification prompt, each
/// starting when the one before has completed; then the tab bar fades in as the window's root. A failed
/// start-up or a user load that timed out offers a retry of the whole chain; any other failure of the
/// user load leaves the user in the settings, which come back whenever they are closed. Main thread only.
class SplashScreenViewController : public BaseViewControllerSwift
{
public:
    UIK_CLASS_NAME("SplashScreenViewController")

    using Completion = std::function<void()>;
    using ErrorCompletion = std::function<void(platform::OptionalError error)>;

    /// Where each step of the chain comes from: the app's own by default; tests put fakes in.
    struct Steps
    {
        std::function<void(ErrorCompletion)> startApplication;
        std::function<void(Completion)> showAppUpdate;
        std::function<void(Completion)> showLaunchMessage;
        std::function<void(ErrorCompletion)> loadCurrentUser;
        std::function<void(Completion)> showConsent;
        std::function<void(Completion)> showNotificationPrompt;
        /// The tab bar that becomes the root; from the splash screen's storyboard by default.
        std::function<std::shared_ptr<platform::uik::UIViewController>()> makeTabBar;
    };
    /// The app's steps.
    static Steps defaultSteps();
    /// Replaces the steps of splash screens made afterwards; returns the previous ones.
    static Steps setSteps(Steps steps);

    /// The error events' and alerts' source.
    static inline const QString name = QStringLiteral("splashScreen");
    static constexpr double rootTransitionSeconds = 0.25;

    SplashScreenViewController();

    bool isSetupNeeded() const { return m_isSetupNeeded; }
    platform::uik::UIImageView *iconImageView()
    {
        loadViewIfNeeded();
        return m_iconImageView;
    }
    platform::uik::UILabel *loadingLabel()
    {
        loadViewIfNeeded();
        return m_loadingLabel;
    }

    /// The settings pop-up that comes back whenever it has left, once no other pop-up is on the screen.
    static void presentSettingsLoop();

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    void runChain();
    void showAppUpdate();
    void showLaunchMessage();
    void loadCurrentUser();
    void showConsent();
    void showNotificationPrompt();
    void showTabBar();
    void showRetryAlert(const platform::Error &failure, const std::optional<QString> &notes);
    /// Runs the step on this screen, if it still exists.
    std::function<void()> next(void (SplashScreenViewController::*step)());

    Steps m_steps;
    bool m_isSetupNeeded = true;
    platform::uik::UIImageView *m_iconImageView = nullptr;
    platform::uik::UILabel *m_loadingLabel = nullptr;
};

} // namespace velmorant
