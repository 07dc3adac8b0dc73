#include "feature_view_controller_swift.h"

#include "core/statistics/statistics_helper_swift.h"
#include "platform/images/image_manager.h"
#include "platform/images/image_prefetcher.h"
#include "platform/qtuikit/ui_navigation_controller.h"
#include "platform/qtuikit/ui_screen.h"
#include "platform/qtuikit/ui_tab_bar_controller.h"
#include "social/model/database_helper.h"
#include "ui_kit/dialogs/alert_view_controller_swift.h"
#include "ui_kit/dialogs/loading_view_controller.h"
#include "ui_kit/dialogs/modal_view_controller.h"
#include "ui_kit/dialogs/popup_presenter.h"
#include "ui_kit/hooks/shell_hooks.h"

namespace velmorant {

namespace uik = platform::uik;

namespace {
// Kept for the life of the process: it must not outlive the shared image manager at exit.
platform::ImagePrefetcher *&sharedPrefetcher()
{
    static platform::ImagePrefetcher *prefetcher = nullptr;
    return prefetcher;
}

Platform currentAppPlatform()
{
    const ShellHooks &hooks = ShellHooks::shared();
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
    auto &prefetcher = sharedPrefetcher();
    if (!prefetcher)
        prefetcher = new platform::ImagePrefetcher(platform::ImageManager::shared());
    return *prefetcher;
}

void FeatureViewControllerSwift::setFeature(const std::optional<QString> &feature)
{
    m_feature = feature;
    const Platform platform = feature ? currentAppPlatform() : Platform::none;
    if (m_topElementManager)
        m_topElementManager->setPlatform(qint32(platform));
    std::optional<QString> title;
    if (feature && ShellHooks::shared().localizedAppString)
        title = ShellHooks::shared().localizedAppString(QStringLiteral("AppFeature"), *feature, platform,
                                                        QStringLiteral("Name"));
    setTitle(title.value_or(QString()));
}

std::vector<uik::UIButton *> FeatureViewControllerSwift::overlayButtons() const
{
    std::vector<uik::UIButton *> buttons;
    for (const OverlayButton &entry : m_overlayButtons) {
        if (entry.button)
            buttons.push_back(entry.button);
    }
    return buttons;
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
    if (withManager && m_topElementManager)
        overlay->setCurrentManager(m_topElementManager);
    // The root may still present something else and refuse the overlay: then it is not up, and the next
    // call tries again.
    m_isLoadingScreenVisible = overlay->show(false);
}

void FeatureViewControllerSwift::loadData()
{
    showLoadingScreen(true);
    loadingScreenShown();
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
        if (auto self = weak.lock())
            self->loadData();
    });
}

void FeatureViewControllerSwift::showLoginCheckError(const platform::Error &error)
{
    AlertViewControllerSwift::showError(error, name() + QStringLiteral(".checkLogin"));
}

void FeatureViewControllerSwift::loadProfile()
{
    if (!m_profile && m_topElementManager) {
        if (const std::optional<QString> userID = m_topElementManager->loggedInUserID()) {
            std::optional<Profile> found;
            DatabaseHelper::readWithBlock(
                [&](StoreContext &context) { found = Profile::find(context, *userID); });
            m_profile = std::move(found);
        }
    }
    auto keep = shared_from_this();
    profileLoaded();
    if (isInAppTabBar())
        ShellHooks::shared().tabBar->preloadFeaturesIfNeeded();
}

// Prompts.

bool FeatureViewControllerSwift::openModalView()
{
    cancelPendingPrompts();
    if (!ModalViewControllerManager::sharedInstance().controllers().empty()
        || PopupPresenter::shared().displayedContent())
        return false;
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
    m_openModalViewTimer.invalidate();
    if (platform::ImagePrefetcher *prefetcher = sharedPrefetcher())
        prefetcher->cancelPrefetching();
}

// Overlay buttons.

void FeatureViewControllerSwift::addOverlayButton(uik::UIButton *button)
{
    if (!button)
        return;
    uik::UIView *root = view();
    root->addSubview(button);
    auto trailing = std::make_shared<uik::LayoutConstraint>();
    trailing->firstItem = button;
    trailing->firstAttribute = uik::LayoutConstraint::Attribute::trailing;
    trailing->secondItem = root;
    trailing->secondAttribute = uik::LayoutConstraint::Attribute::trailing;
    trailing->constant = -overlayButtonMargin;
    auto bottom = std::make_shared<uik::LayoutConstraint>();
    bottom->firstItem = button;
    bottom->firstAttribute = uik::LayoutConstraint::Attribute::bottom;
    bottom->secondItem = root;
    bottom->secondAttribute = uik::LayoutConstraint::Attribute::bottom;
    bottom->constant = -overlayButtonMargin;
    root->addConstraint(trailing);
    root->addConstraint(bottom);
    m_overlayButtons.push_back({button, trailing, bottom});
    m_overlayButtonBottomAnchorConstraint = bottom;
    layoutOverlayButtons();
}

void FeatureViewControllerSwift::setOverlayButtonBottomOffset(qreal offset)
{
    if (!m_overlayButtonBottomAnchorConstraint)
        return;
    m_overlayButtonBottomAnchorConstraint->constant = offset - overlayButtonMargin;
    layoutOverlayButtons();
}

void FeatureViewControllerSwift::layoutOverlayButtons()
{
    if (!isViewLoaded())
        return;
    // The constraints hold against the safe area: right and bottom edges inset by it, then the constants.
    uik::UIView *root = view();
    const uik::EdgeInsets safe = root->safeAreaInsets();
    const QRectF bounds = root->bounds();
    for (const OverlayButton &entry : m_overlayButtons) {
        if (!entry.button)
            continue;
        QSizeF size = entry.button->frame().size();
        if (size.isEmpty())
            size = entry.button->intrinsicContentSize();
        const qreal right = bounds.right() - safe.right + entry.trailing->constant;
        const qreal bottom = bounds.bottom() - safe.bottom + entry.bottom->constant;
        entry.button->setFrame(
            QRectF(right - size.width(), bottom - size.height(), size.width(), size.height()));
    }
}

void FeatureViewControllerSwift::viewDidLayoutSubviews()
{
    BaseViewControllerSwift::viewDidLayoutSubviews();
    layoutOverlayButtons();
}

// Screen events.

int FeatureViewControllerSwift::supportedInterfaceOrientations() const
{
    if (uik::UIDevice::userInterfaceIdiom() == uik::UserInterfaceIdiom::pad)
        return portrait | landscapeLeft | landscapeRight | portraitUpsideDown;
    return portrait;
}

std::optional<QString> FeatureViewControllerSwift::getViewEventName()
{
    const QString eventName = name();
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
    cancelPendingPrompts();
    if (isInAppTabBar())
        ShellHooks::shared().tabBar->hideTip();
}

bool FeatureViewControllerSwift::isInAppTabBar() const
{
    const auto &tabBar = ShellHooks::shared().tabBar;
    return tabBar && tabBar->isInAppTabBar(*this);
}

void FeatureViewControllerSwift::viewDidLoad()
{
    BaseViewControllerSwift::viewDidLoad();
    const ShellHooks &hooks = ShellHooks::shared();
    auto extraHandler = [weak = weakSelf()] {
        if (auto self = weak.lock())
            self->cancelPendingPrompts();
    };
    const QString eventName = name();
    m_settingsButton
        = hooks.settingsBarAction ? hooks.settingsBarAction(extraHandler, eventName, {}) : nullptr;
    m_shareButton = hooks.shareAppBarAction ? hooks.shareAppBarAction(extraHandler, eventName) : nullptr;
    const bool rateEligible = hooks.isRateAppEligible && hooks.isRateAppEligible();
    m_rateAppButton
        = rateEligible && hooks.rateAppBarAction ? hooks.rateAppBarAction(extraHandler, eventName) : nullptr;
    uik::BarButtonItems items;
    for (const auto &item : {m_settingsButton, m_shareButton, m_rateAppButton}) {
        if (item)
            items.push_back(item);
    }
    navigationItem().setRightBarButtonItems(std::move(items));
}

void FeatureViewControllerSwift::viewWillAppear(bool animated)
{
    BaseViewControllerSwift::viewWillAppear(animated);
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, animated);
        navigation->setToolbarHidden(true, animated);
    }
    if (!isInAppTabBar())
        return;
    const auto &tabBar = ShellHooks::shared().tabBar;
    tabBar->enableTabBar(true);
    if (tabBar->tabCount() == 1) {
        if (auto tabs = tabBarController())
            tabs->setTabBarHidden(true);
    }
}

} // namespace velmorant
