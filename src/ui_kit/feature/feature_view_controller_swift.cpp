/*
 * A newer base screen with the same sign-in, profile and overlay flow. A login restarts the flow
 * through loadData, errors go through showLoginCheckError or an inline alert, and once the profile
 * is settled profileLoaded runs and the tab bar is asked to preload features. Asynchronous
 * callbacks capture weak pointers, so a released screen ends the flow silently. The delayed prompt
 * lives in one member timer that cancelPendingPrompts invalidates, and the overlay buttons are
 * placed again on every layout pass.
 */
#include "feature_view_controller_swift.h"

#include "core/statistics/statistics_helper_swift.h"
#include "ui_kit/dialogs/alert_view_controller_swift.h"
#include "ui_kit/dialogs/loading_view_controller.h"
#include "ui_kit/dialogs/modal_view_controller.h"
#include "ui_kit/dialogs/popup_presenter.h"
#include "ui_kit/hooks/shell_hooks.h"

namespace velmorant {

namespace uik = platform::uik;

namespace {
Platform currentAppPlatform()
{
    const ShellHooks &hooks = ShellHooks::shared();
    // Used by checkLogin, which needs the app's platform even when there is no feature.
    return hooks.currentAppPlatform ? hooks.currentAppPlatform() : Platform::none;
}
} // namespace

FeatureViewControllerSwift::FeatureViewControllerSwift() = default;
FeatureViewControllerSwift::~FeatureViewControllerSwift() = default;

std::weak_ptr<FeatureViewControllerSwift> FeatureViewControllerSwift::weakSelf()
{
    return std::static_pointer_cast<FeatureViewControllerSwift>(shared_from_this());
}

platform::ImagePrefetcher &FeatureViewControllerSwift::imagePrefetcher()
{
    return feature_screen::imagePrefetcher();
}

void FeatureViewControllerSwift::setFeature(const std::optional<QString> &feature)
{
    // Stored before the manager and the title are updated.
    m_feature = feature;
    const Platform platform = feature_screen::platformOfFeature(feature);
    if (m_topElementManager)
        m_topElementManager->setPlatform(qint32(platform));
    setTitle(feature_screen::titleOfFeature(feature, platform));
}

// The refresh flow.

void FeatureViewControllerSwift::showLoadingScreen(bool withManager)
{
    if (m_isLoadingScreenVisible)
        return;
    auto overlay = LoadingViewController::instantiate();
    if (!overlay)
        return;
    m_loadingViewController = overlay;
    // The overlay gets the manager as its progress source only when asked to and when a manager
    // exists.
    if (withManager && m_topElementManager)
        overlay->setCurrentManager(m_topElementManager);
    // The root may still present something else and refuse the overlay: then it is not up, and the next
    // call tries again.
    m_isLoadingScreenVisible = overlay->show(false);
}

void FeatureViewControllerSwift::loadData()
{
    showLoadingScreen(true);
    // loadingScreenShown runs even when the overlay was refused or could not be made.
    loadingScreenShown();
    // Without a manager the flow stops after the overlay step.
    if (!m_topElementManager)
        return;
    m_topElementManager->checkLoginWithCompletionHandler(
        [weak = weakSelf()](bool needsLogin, platform::OptionalError error) {
            if (auto self = weak.lock())
                self->loginCheckCompleted(needsLogin, std::move(error));
        });
}

void FeatureViewControllerSwift::hideLoadingScreenThen(std::function<void()> then)
{
    // Nothing is up: then runs at once; otherwise the flag drops first and then runs once the
    // overlay has gone.
    if (!m_isLoadingScreenVisible || !m_loadingViewController) {
        then();
        return;
    }
    m_isLoadingScreenVisible = false;
    m_loadingViewController->hide(false, std::move(then));
}

void FeatureViewControllerSwift::loginCheckCompleted(bool needsLogin, platform::OptionalError error)
{
    if (error) {
        StatisticsHelperSwift::logError(error, name(), QStringLiteral("Platform login check"), false);
        // The error is copied into the closure and alerted only once the overlay is down.
        hideLoadingScreenThen([weak = weakSelf(), error = *error] {
            if (auto self = weak.lock())
                self->showLoginCheckError(error);
        });
        return;
    }
    if (!needsLogin) {
        loadProfile();
        return;
    }
    // The login pop-up is to be the only thing on screen.
    hideLoadingScreenThen([weak = weakSelf()] {
        if (auto self = weak.lock())
            self->checkLogin();
    });
}

void FeatureViewControllerSwift::checkLogin()
{
    const Platform appPlatform = currentAppPlatform();
    // The pop-up's platform is none without a feature, while the permission set follows the app's
    // platform regardless of the feature.
    const Platform platform = m_feature ? appPlatform : Platform::none;
    QSet<QString> permissions;
    if (appPlatform == Platform::facebook && m_topElementManager)
        permissions = m_topElementManager->requiredPermissions();
    const ShellHooks &hooks = ShellHooks::shared();
    if (!hooks.showLogin)
        return;
    hooks.showLogin(int(platform), permissions, [weak = weakSelf()](std::optional<platform::Error> error) {
        // A failed sign-in is alerted by the login pop-up itself.
        if (error)
            return;
        // Signed in: the whole flow starts again from loadData, which shows the overlay and checks
        // again.
        if (auto self = weak.lock())
            self->loadData();
    });
}

void FeatureViewControllerSwift::showLoginCheckError(const platform::Error &error)
{
    // The subclass stops its load work before the alert appears.
    loadFailed();
    AlertViewControllerSwift::showError(error, name() + QStringLiteral(".checkLogin"));
}

void FeatureViewControllerSwift::loadProfile()
{
    // Looked up only while no profile is kept; a user with no stored profile is looked up again on
    // the next load.
    if (!m_profile && m_topElementManager) {
        platform::OptionalError readError;
        m_profile = feature_screen::findOwnProfile(*m_topElementManager, readError);
        if (readError) {
            // A damaged store: "no profile" would be a guess, and the screen would wait for data that
            // cannot come.
            StatisticsHelperSwift::logError(readError, name(), QStringLiteral("Profile retrieval"), false);
            hideLoadingScreenThen([weak = weakSelf(), error = *readError] {
                if (auto self = weak.lock()) {
                    self->loadFailed();
                    AlertViewControllerSwift::showError(error, self->name());
                }
            });
            return;
        }
    }
    // Holds a strong reference across profileLoaded, so the screen stays alive through the tab bar
    // call even if the hook drops its last other owner.
    auto keep = shared_from_this();
    profileLoaded();
    // Features are preloaded only for a screen inside the app's tab bar.
    if (feature_screen::isInAppTabBar(*this))
        ShellHooks::shared().tabBar->preloadFeaturesIfNeeded();
}

// Prompts.

bool FeatureViewControllerSwift::openModalView()
{
    cancelPendingPrompts();
    // Also stays silent while the popup presenter shows content.
    if (!ModalViewControllerManager::sharedInstance().controllers().empty()
        || PopupPresenter::shared().displayedContent())
        return false;
    // Cleared only once a prompt may be tried.
    m_modalViewShouldBeOpened = false;
    const ShellHooks &hooks = ShellHooks::shared();
    if (hooks.showRateAppIfNeeded && hooks.showRateAppIfNeeded())
        return true;
    if (hooks.showFollowPageAutomatically && hooks.showFollowPageAutomatically(true))
        return true;
    // The page prompt of other platforms never shows anything here.
    return false;
}

void FeatureViewControllerSwift::openModalViewAfterDelay(double seconds)
{
    // The timer belongs to the screen: it goes with it.
    m_openModalViewTimer.start(platform::seconds(seconds), [this] { openModalView(); });
}

void FeatureViewControllerSwift::cancelPendingPrompts()
{
    // The prefetcher is shared, so this also cancels prefetches made for other feature screens.
    m_openModalViewTimer.invalidate();
    feature_screen::cancelImagePrefetching();
}

// Overlay buttons.

void FeatureViewControllerSwift::addOverlayButton(uik::UIButton *button)
{
    m_overlayButtons.add(*view(), button);
}

void FeatureViewControllerSwift::setOverlayButtonBottomOffset(qreal offset)
{
    // Before the view loads, the offset is dropped rather than kept.
    if (isViewLoaded())
        m_overlayButtons.setBottomOffset(*view(), offset);
}

void FeatureViewControllerSwift::viewDidLayoutSubviews()
{
    BaseViewControllerSwift::viewDidLayoutSubviews();
    // Runs after the base layout on every pass, so the buttons follow size and safe-area changes.
    if (isViewLoaded())
        m_overlayButtons.layout(*view());
}

// Screen events.

int FeatureViewControllerSwift::supportedInterfaceOrientations() const
{
    return feature_screen::supportedInterfaceOrientations();
}

std::optional<QString> FeatureViewControllerSwift::getViewEventName()
{
    const QString eventName = name();
    // An empty name means the screen sends no view event.
    if (eventName.isEmpty())
        return std::nullopt;
    return eventName;
}

void FeatureViewControllerSwift::viewDidAppearExtendedWithStatus(qint64)
{
}

void FeatureViewControllerSwift::viewDidDisappearExtendedWithStatus(qint64 status)
{
    // Merely covered (status 2) leaves the pending prompts alone.
    if (status != ScreenStatus::real && status != ScreenStatus::application)
        return;
    // Leaving for real or leaving the app cancels the prompts and prefetches, and in the app's tab
    // bar also hides its tip.
    cancelPendingPrompts();
    if (feature_screen::isInAppTabBar(*this))
        ShellHooks::shared().tabBar->hideTip();
}

void FeatureViewControllerSwift::viewDidLoad()
{
    BaseViewControllerSwift::viewDidLoad();
    // Using any bar button cancels the pending prompts.
    const auto buttons = feature_screen::installBarButtons(*this, name(), [weak = weakSelf()] {
        if (auto self = weak.lock())
            self->cancelPendingPrompts();
    });
    m_settingsButton = buttons.settings;
    m_shareButton = buttons.share;
    m_rateAppButton = buttons.rateApp;
    // The background is a pattern image named BgPattern.png.
    view()->setBackgroundPatternImage(uik::UIImage::named(QStringLiteral("BgPattern.png")));
}

void FeatureViewControllerSwift::viewWillAppear(bool animated)
{
    BaseViewControllerSwift::viewWillAppear(animated);
    // Runs after the base class, so these bar settings override what the base class set.
    feature_screen::prepareBarsForAppearance(*this, animated);
}

} // namespace velmorant
