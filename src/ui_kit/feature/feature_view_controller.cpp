/*
 * A base screen that runs the refresh flow through asynchronous callbacks. Each callback captures
 * a weak pointer, so if the screen is released mid-flow the flow ends silently.
 * m_isLoadingScreenVisible guards the overlay: showLoadingScreen makes a new one only when none is
 * up, and hideLoadingScreenWithCompletionHandler lowers the flag before hiding and runs its
 * completion whether or not an overlay was up. Delayed prompts are tracked as scheduler timer ids
 * in m_pendingOpenModalViews; each removes itself when it fires, and the rest are cancelled by
 * stopScheduledActions or the destructor. The bar buttons come from the shared helpers, and using
 * any of them stops scheduled actions.
 */
#include "feature_view_controller.h"

#include "core/statistics/statistics_helper_swift.h"
#include "ui_kit/dialogs/alert_view_controller.h"
#include "ui_kit/dialogs/loading_view_controller.h"
#include "ui_kit/dialogs/modal_view_controller.h"
#include "ui_kit/hooks/shell_hooks.h"

#include <algorithm>

namespace velmorant {

namespace uik = platform::uik;

FeatureViewController::FeatureViewController() = default;

// Cancels every delayed prompt still pending; timers that already fired have removed their own
// entries.
FeatureViewController::~FeatureViewController()
{
    for (const PendingCall &call : m_pendingOpenModalViews)
        call.scheduler->cancel(call.id);
}

// The screen must already be owned by a shared_ptr for shared_from_this; the cast is static
// because the object is a FeatureViewController.
std::weak_ptr<FeatureViewController> FeatureViewController::weakSelf()
{
    return std::static_pointer_cast<FeatureViewController>(shared_from_this());
}

void FeatureViewController::setFeature(const std::optional<QString> &feature)
{
    // Any present feature maps to the app's current platform, and no feature gives the manager
    // none's value.
    const Platform platform = feature_screen::platformOfFeature(feature);
    if (m_topElementManager)
        m_topElementManager->setPlatform(qint32(platform));
    setTitle(feature_screen::titleOfFeature(feature, platform));
    m_feature = feature;
}

// The refresh flow.

void FeatureViewController::showLoadingScreen()
{
    // A second call while an overlay is up keeps the current one and leaves its manager unchanged.
    if (m_isLoadingScreenVisible)
        return;
    auto overlay = LoadingViewController::instantiate();
    // If no overlay can be made the flag stays false, so a later hide runs its completion at once.
    if (!overlay)
        return;
    m_loadingViewController = overlay;
    overlay->setCurrentManager(m_topElementManager);
    // The root may still present something else and refuse the overlay: then it is not up.
    m_isLoadingScreenVisible = overlay->show(false);
}

void FeatureViewController::checkLoginAndGetData()
{
    // Without a manager nothing is checked and no callback comes.
    if (!m_topElementManager)
        return;
    m_topElementManager->checkLoginWithCompletionHandler(
        [weak = weakSelf()](bool needsLogin, platform::OptionalError error) {
            if (auto self = weak.lock())
                self->loginCheckCompleted(needsLogin, std::move(error));
        });
}

void FeatureViewController::loginCheckCompleted(bool needsLogin, platform::OptionalError error)
{
    if (error) {
        StatisticsHelperSwift::logError(error, name(), QStringLiteral("Platform login check"), false);
        // The error is copied out of the optional into the closure, so it is alerted only after
        // the overlay has gone.
        hideLoadingScreenWithCompletionHandler([weak = weakSelf(), error = *error] {
            if (auto self = weak.lock()) {
                self->loadFailed();
                AlertViewController::showError(error, self->name() + QStringLiteral(".checkLogin"), false);
            }
        });
        return;
    }
    if (!needsLogin) {
        checkProfileAndGetData();
        return;
    }
    // The login pop-up is to be the only thing on screen.
    hideLoadingScreenWithCompletionHandler([weak = weakSelf()] {
        if (auto self = weak.lock())
            self->showLogin();
    });
}

void FeatureViewController::showLogin()
{
    const ShellHooks &hooks = ShellHooks::shared();
    if (!hooks.showLogin)
        return;
    const Platform platform = feature_screen::platformOfFeature(m_feature);
    QSet<QString> permissions;
    // Only Facebook sign-ins ask for the manager's permissions; other platforms pass an empty set.
    if (platform == Platform::facebook && m_topElementManager)
        permissions = m_topElementManager->requiredPermissions();
    hooks.showLogin(int(platform), permissions, [weak = weakSelf()](platform::OptionalError error) {
        // A failed sign-in is alerted by the login pop-up itself.
        if (error)
            return;
        // Signed in: the overlay comes up again and the check repeats, which ends once the check
        // says no login is needed or fails.
        if (auto self = weak.lock()) {
            self->showLoadingScreen();
            self->resetFilters();
            self->checkLoginAndGetData();
        }
    });
}

void FeatureViewController::checkProfileAndGetData()
{
    // Looked up only while no profile is kept; a user with no stored profile leaves it empty, so
    // the store is read again on the next refresh.
    if (!m_profile && m_topElementManager) {
        platform::OptionalError readError;
        m_profile = feature_screen::findOwnProfile(*m_topElementManager, readError);
        if (readError) {
            // A damaged store: the screen says so rather than waiting for data that cannot come.
            StatisticsHelperSwift::logError(readError, name(), QStringLiteral("Profile retrieval"), false);
            hideLoadingScreenWithCompletionHandler([weak = weakSelf(), error = *readError] {
                if (auto self = weak.lock()) {
                    self->loadFailed();
                    AlertViewController::showError(error, self->name(), false);
                }
            });
            return;
        }
    }
    // getData runs with or without a profile, as long as the store could be read.
    getData();
}

void FeatureViewController::hideLoadingScreenWithCompletionHandler(std::function<void()> completion)
{
    // An empty function becomes a no-op so it can always be called.
    if (!completion)
        completion = [] {
        };
    // Nothing is up: the completion runs synchronously, before this returns.
    if (!m_isLoadingScreenVisible || !m_loadingViewController) {
        completion();
        return;
    }
    // The flag drops before the hide, so a showLoadingScreen during the hide makes a new overlay
    // instead of being refused.
    m_isLoadingScreenVisible = false;
    m_loadingViewController->hide(false, std::move(completion));
}

// Permissions.

void FeatureViewController::askForPermissionsWithCompletionHandler(std::function<void()> completion)
{
    if (!completion)
        completion = [] {
        };
    const ShellHooks &hooks = ShellHooks::shared();
    // Without the hook the completion runs at once, as if signed in.
    if (!hooks.ensureLogin) {
        completion();
        return;
    }
    const QSet<QString> permissions
        = m_topElementManager ? m_topElementManager->requiredPermissions() : QSet<QString>();
    hooks.ensureLogin(int(feature_screen::platformOfFeature(m_feature)), permissions,
                      [weak = weakSelf(), completion = std::move(completion)](platform::OptionalError error) {
                          auto self = weak.lock();
                          // Success, or a screen already gone, runs the completion straight away;
                          // only an error with a live screen is reported, and the alert takes over
                          // the completion.
                          if (!error || !self) {
                              completion();
                              return;
                          }
                          StatisticsHelperSwift::logError(
                              error, self->name(), QStringLiteral("Platform permissions request"), false);
                          AlertViewController::showError(
                              *error, self->name() + QStringLiteral(".askForPermissions"), false, completion);
                      });
}

// Automatic prompts.

bool FeatureViewController::openModalView()
{
    // Pending delayed prompts and prefetches are cancelled even when nothing ends up shown.
    stopScheduledActions();
    // An older modal is up: nothing is shown and m_modalViewShouldBeOpened stays as it was.
    if (!ModalViewControllerManager::sharedInstance().controllers().empty())
        return false;
    // The first hook that shows something wins; the later ones are not asked.
    m_modalViewShouldBeOpened = false;
    const ShellHooks &hooks = ShellHooks::shared();
    if (hooks.showRateAppIfNeeded && hooks.showRateAppIfNeeded())
        return true;
    if (hooks.showFollowPageAutomatically && hooks.showFollowPageAutomatically(true))
        return true;
    if (hooks.showFanPageModalAutomatically && hooks.showFanPageModalAutomatically())
        return true;
    // The share prompt is given the share bar button, which is null when none was made.
    return hooks.showShareAppAutomatically && hooks.showShareAppAutomatically(m_shareButton);
}

void FeatureViewController::openModalViewAfterDelay(double seconds)
{
    auto scheduler = platform::Scheduler::sharedPointer();
    auto id = std::make_shared<platform::TimerId>(0);
    *id = scheduler->postAfter(platform::seconds(seconds), [weak = weakSelf(), id] {
        auto self = weak.lock();
        if (!self)
            return;
        // Removed before openModalView runs, since its stopScheduledActions would otherwise cancel
        // this timer after it has already fired.
        std::erase_if(self->m_pendingOpenModalViews, [&](const PendingCall &call) { return call.id == *id; });
        self->openModalView();
    });
    // Several delays can be pending at once, each with its own entry.
    m_pendingOpenModalViews.push_back({std::move(scheduler), *id});
}

void FeatureViewController::stopScheduledActions()
{
    // The list is swapped out first, leaving the member empty, and then each timer in the old list
    // is cancelled.
    for (const PendingCall &call : std::exchange(m_pendingOpenModalViews, {}))
        call.scheduler->cancel(call.id);
    // The prefetcher is shared, so this also cancels prefetches made for other feature screens.
    feature_screen::cancelImagePrefetching();
}

// Overlay buttons.

void FeatureViewController::addOverlayButton(uik::UIButton *button)
{
    m_overlayButtons.add(*view(), button);
}

void FeatureViewController::setOverlayButtonBottomOffset(qreal offset)
{
    // Before the view loads, the offset is dropped rather than kept for later.
    if (isViewLoaded())
        m_overlayButtons.setBottomOffset(*view(), offset);
}

// Screen events.

int FeatureViewController::supportedInterfaceOrientations() const
{
    return feature_screen::supportedInterfaceOrientations();
}

std::optional<QString> FeatureViewController::getViewEventName()
{
    // An empty name means the screen sends no view event.
    if (m_name.isEmpty())
        return std::nullopt;
    return m_name;
}

void FeatureViewController::viewDidDisappearExtendedWithStatus(qint64 status)
{
    // Merely covered (status 2) leaves the pending prompts alone.
    if (status != ScreenStatus::real && status != ScreenStatus::application)
        return;
    // Leaving for real or leaving the app stops the delayed prompts and prefetches, and in the
    // app's tab bar also hides its tip.
    stopScheduledActions();
    if (feature_screen::isInAppTabBar(*this))
        ShellHooks::shared().tabBar->hideTip();
}

void FeatureViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    // Using any bar button cancels the delayed prompts, so no automatic prompt follows it.
    const auto buttons = feature_screen::installBarButtons(*this, name(), [weak = weakSelf()] {
        if (auto self = weak.lock())
            self->stopScheduledActions();
    });
    m_settingsButton = buttons.settings;
    // Kept so openModalView can hand it to the share prompt.
    m_shareButton = buttons.share;
    m_rateAppButton = buttons.rateApp;
}

void FeatureViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    // Runs after the base class, so these bar settings override what the base class set.
    feature_screen::prepareBarsForAppearance(*this, animated);
}

} // namespace velmorant
