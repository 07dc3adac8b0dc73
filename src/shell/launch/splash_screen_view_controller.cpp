/*
 * Runs the launch from the splash screen: start the application, the update prompt, the launch
 * message, the user load, consent and the notification prompt, then the tab bar as the window's
 * root. The steps come from a process-wide set that tests swap with setSteps. Each step gets the
 * next as a callback that holds the screen weakly, so a screen that is gone ends the chain. A
 * failed start or a user-load time-out offers a retry of the whole chain; other user-load errors
 * end in the settings loop.
 */
#include "splash_screen_view_controller.h"

#include "app_user_access.h"
#include "core/app/app_life_manager.h"
#include "core/errors/app_error.h"
#include "core/statistics/statistics_helper_swift.h"
#include "core/utils/localized_string.h"
#include "platform/app/first_frame.h"
#include "platform/dispatch/dispatch_queue.h"
#include "platform/dispatch/scheduler.h"
#include "platform/qtuikit/ui_navigation_controller.h"
#include "platform/qtuikit/ui_screen.h"
#include "platform/qtuikit/ui_storyboard.h"
#include "platform/qtuikit/ui_window.h"
#include "shell/catalogue/app_manager.h"
#include "shell/prompts/app_launch_message_view_controller.h"
#include "shell/prompts/app_update_view_controller.h"
#include "shell/prompts/notification_auth_request_view_controller.h"
#include "shell/settings/settings_view_controller.h"
#include "ui_kit/dialogs/alert_view_controller_swift.h"
#include "ui_kit/dialogs/popup_presenter.h"
#include "ui_kit/style/app_ui.h"

#include <QPointer>

namespace velmorant {

namespace uik = platform::uik;

namespace {
// Built from defaultSteps on first use; setSteps swaps into this same object.
SplashScreenViewController::Steps &installedSteps()
{
    static SplashScreenViewController::Steps steps = SplashScreenViewController::defaultSteps();
    return steps;
}

// Only the connection time-out in the app's own error domain counts; that case gets a retry, and
// other user-load errors do not.
bool isTimeout(const platform::Error &error)
{
    return error.domain == AppErrorDomain && error.code == code(AppErrorKind::internetConnectionTimeout);
}
} // namespace

SplashScreenViewController::Steps SplashScreenViewController::defaultSteps()
{
    Steps steps;
    steps.startApplication = [](ErrorCompletion completion) {
        AppLifeManager::shared().startApplication(std::move(completion));
    };
    steps.showAppUpdate = [](Completion completion) {
        AppUpdateViewController::showWithCompletionHandler(std::move(completion));
    };
    steps.showLaunchMessage = [](Completion completion) {
        AppLaunchMessageViewController::show(std::move(completion));
    };
    // Goes through AppUserAccess, so while that slot is empty the chain goes on to consent as if a
    // user had loaded.
    steps.loadCurrentUser = [](ErrorCompletion completion) {
        AppUserAccess::loadUser(std::move(completion));
    };
    steps.showConsent = [](Completion completion) {
        AppUserAccess::consent(std::move(completion));
    };
    steps.showNotificationPrompt = [](Completion completion) {
        NotificationAuthRequestViewController::instantiate()->showWithIsSourceStart(true,
                                                                                    std::move(completion));
    };
    return steps;
}

SplashScreenViewController::Steps SplashScreenViewController::setSteps(Steps steps)
{
    std::swap(installedSteps(), steps);
    return steps;
}

SplashScreenViewController::SplashScreenViewController()
    : m_steps(installedSteps())
{
}

void SplashScreenViewController::loadView()
{
    auto *root = new uik::LayoutView(uik::UIScreen::bounds());
    root->setBackgroundColor(AppUI::color(AppUI::PaletteColor::primary));
    m_iconImageView = new uik::UIImageView();
    m_iconImageView->setContentMode(uik::ContentMode::scaleAspectFit);
    // The icon is a vector picture: reading it loads the SVG reader and Qt Svg, which the screen's first
    // frame can do without. It is read beside the main thread from that frame on, while the main thread goes
    // on with the launch, and shown once read.
    platform::FirstFrame::whenPainted([iconView = QPointer<uik::UIImageView>(m_iconImageView)] {
        const auto app = AppManager::shared().currentApp();
        // There is nothing to draw without a current app, or once the view is gone.
        if (!iconView || !app)
            return;
        // The screen is the main thread's: the block gets its scale, not the screen.
        const qreal scale = uik::UIScreen::scale();
        // The icon is decoded off the main thread and handed back to the main queue, where the
        // QPointer is checked again, since the view may have been deleted in between.
        platform::DispatchQueue::runInBackground([iconView, app, scale] {
            if (std::optional<platform::Image> icon = app->icon(scale))
                platform::MainQueue::async([iconView, icon = std::move(*icon)] {
                    if (iconView)
                        iconView->setImage(uik::UIImage(icon));
                });
        });
    });
    root->addSubview(m_iconImageView);
    m_loadingLabel = new uik::UILabel();
    m_loadingLabel->setFont(AppUI::font(AppUI::fontNameStandard(), 17));
    m_loadingLabel->setTextColor(AppUI::color(AppUI::PaletteColor::onPrimary));
    m_loadingLabel->setTextAlignment(Qt::AlignCenter);
    root->addSubview(m_loadingLabel);
    root->onLayout = [root, icon = m_iconImageView, label = m_loadingLabel] {
        const QRectF area = root->bounds();
        // The 120-point icon is centred horizontally with its top 100 above the centre, and the
        // label starts 40 below the centre with 20 points of margin on each side. On an 800-high
        // view, the icon spans 300 to 420 and the label 440 to 470.
        icon->setFrame(QRectF(area.center().x() - 60, area.center().y() - 100, 120, 120));
        label->setFrame(QRectF(20, area.center().y() + 40, area.width() - 40, 30));
    };
    setView(root);
}

void SplashScreenViewController::viewDidLoad()
{
    BaseViewControllerSwift::viewDidLoad();
    m_loadingLabel->setText(getLocalizedString(QStringLiteral("SplashScreen.LoadingText")));
}

void SplashScreenViewController::viewDidAppear(bool animated)
{
    BaseViewControllerSwift::viewDidAppear(animated);
    // Only the first appearance starts the chain; later appearances do nothing.
    if (!m_isSetupNeeded)
        return;
    m_isSetupNeeded = false;
    platform::MainQueue::async(next(&SplashScreenViewController::runChain));
}

// Binds a member step to a weak reference: the callback runs the step only while the screen still
// exists.
std::function<void()> SplashScreenViewController::next(void (SplashScreenViewController::*step)())
{
    std::weak_ptr<SplashScreenViewController> weak
        = std::static_pointer_cast<SplashScreenViewController>(shared_from_this());
    return [weak, step] {
        if (auto self = weak.lock())
            (self.get()->*step)();
    };
}

void SplashScreenViewController::runChain()
{
    std::weak_ptr<SplashScreenViewController> weak
        = std::static_pointer_cast<SplashScreenViewController>(shared_from_this());
    // The routine runs off the main thread and reports back on it.
    m_steps.startApplication([weak](platform::OptionalError error) {
        // The next steps show bars, whose look is set by launch work that waits for the window's first
        // frame: they come after it.
        platform::FirstFrame::whenPaintedOrNow([weak, error = std::move(error)] {
            auto self = weak.lock();
            if (!self)
                return;
            // A failed start stops the chain at the retry alert, with no notes for the log.
            if (error)
                self->showRetryAlert(*error, std::nullopt);
            else
                self->showAppUpdate();
        });
    });
}

// Each step passes the next one as its completion, which fixes the order: update, launch message,
// user, consent, notification prompt, tab bar.
void SplashScreenViewController::showAppUpdate()
{
    m_steps.showAppUpdate(next(&SplashScreenViewController::showLaunchMessage));
}

void SplashScreenViewController::showLaunchMessage()
{
    m_steps.showLaunchMessage(next(&SplashScreenViewController::loadCurrentUser));
}

void SplashScreenViewController::loadCurrentUser()
{
    std::weak_ptr<SplashScreenViewController> weak
        = std::static_pointer_cast<SplashScreenViewController>(shared_from_this());
    m_steps.loadCurrentUser([weak](platform::OptionalError error) {
        auto self = weak.lock();
        if (!self)
            return;
        if (!error) {
            self->showConsent();
            return;
        }
        // The retry alert logs this case with a note naming the query.
        if (isTimeout(*error)) {
            self->showRetryAlert(*error, QStringLiteral("Remote database user query timeout"));
            return;
        }
        // Any other error is logged and shown, and closing the alert leads to the settings loop;
        // the chain is not resumed.
        StatisticsHelperSwift::logError(error, name, QStringLiteral("Remote database user query"), false);
        AlertViewControllerSwift::showError(*error, name, std::nullopt, std::nullopt,
                                            [] { presentSettingsLoop(); });
    });
}

void SplashScreenViewController::showConsent()
{
    m_steps.showConsent(next(&SplashScreenViewController::showNotificationPrompt));
}

void SplashScreenViewController::showNotificationPrompt()
{
    m_steps.showNotificationPrompt(next(&SplashScreenViewController::showTabBar));
}

void SplashScreenViewController::showTabBar()
{
    std::shared_ptr<uik::UIViewController> tabBar;
    // A makeTabBar step takes precedence; otherwise the screen's own storyboard, or else the named
    // main one, makes the scene.
    if (m_steps.makeTabBar) {
        tabBar = m_steps.makeTabBar();
    } else {
        auto own = storyboard();
        tabBar = (own ? own : uik::UIStoryboard::named(QStringLiteral("MainStoryboard")))
                     ->instantiate(QStringLiteral("TabBarController"));
    }
    uik::UIWindow *window = appMainWindow();
    // Without a tab bar or a window, the chain ends here and the splash screen stays on screen.
    if (!tabBar || !window)
        return;
    window->setRootViewController(tabBar, uik::UIWindow::RootTransition::crossDissolve);
}

void SplashScreenViewController::showRetryAlert(const platform::Error &failure,
                                                const std::optional<QString> &notes)
{
    StatisticsHelperSwift::logError(failure, name, notes, false);
    std::weak_ptr<SplashScreenViewController> weak
        = std::static_pointer_cast<SplashScreenViewController>(shared_from_this());
    // Retry restarts at startApplication, so a retry after a user-load time-out starts the
    // application again as well.
    AlertViewControllerSwift::showError(failure, name, std::nullopt,
                                        getLocalizedString(QStringLiteral("Error.Button.Retry")), [weak] {
                                            // A new task runs the whole chain again.
                                            platform::MainQueue::async([weak] {
                                                if (auto self = weak.lock())
                                                    self->runChain();
                                            });
                                        });
}

// Each close presents a new settings screen once the presenter is idle, so the settings keep
// coming back.
void SplashScreenViewController::presentSettingsLoop()
{
    auto settings = SettingsViewController::instantiate();
    // The settings come back once the screen is free: a pop-up that took their place (the alert that a page
    // or the mail did not open) stays until the user closes it.
    settings->present(true, std::nullopt, std::nullopt,
                      [] { PopupPresenter::shared().whenIdle([] { presentSettingsLoop(); }); });
}

} // namespace velmorant
