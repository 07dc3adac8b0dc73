/*
 * Builds and runs the app's root tab bar: one navigation tab per recognised menu entry,
 * instantiated from the main storyboard, plus an optional last link tab whose tap is intercepted
 * instead of selected. viewDidLoad registers the instance as the current tab bar in a weak global,
 * installs the deep-link observer and builds the tabs; the static entry points and
 * CurrentTabBarHost reach that instance through current() and do nothing once it is gone.
 * m_features holds the features in tab order, so a feature's index in it is its tab index, and the
 * link tab, when present, comes after all of them. The link action and preloading run later on the
 * main queue, holding the controller or its tabs weakly.
 */
#include "tab_bar_controller.h"

#include "core/statistics/statistics_helper.h"
#include "core/statistics/statistics_helper_swift.h"
#include "core/utils/localized_string.h"
#include "core/utils/utils.h"
#include "feature_placeholder_view_controller.h"
#include "platform/dispatch/scheduler.h"
#include "platform/qtuikit/animator.h"
#include "platform/qtuikit/ui_alert_controller.h"
#include "platform/qtuikit/ui_screen.h"
#include "platform/qtuikit/ui_storyboard.h"
#include "shell/catalogue/app_manager.h"
#include "shell/deeplinks/deep_link_manager.h"
#include "shell/flow/user_flow_manager.h"
#include "shell/growth/growth_services.h"
#include "shell/growth/promoted_app.h"
#include "shell/launch/app_user_access.h"
#include "shell/launch/shell_config.h"
#include "ui_kit/style/app_ui.h"
#include "ui_kit/tips/tip_manager.h"
#include "ui_kit/tracking/view_controller_manager.h"

#include <QJsonArray>
#include <cmath>

namespace velmorant {

namespace uik = platform::uik;
using Parameter = AppConfigSwift::Parameter;

namespace {
// Weak, so the global never keeps a dismissed tab bar alive; it is set in viewDidLoad, so the last
// one loaded wins.
std::weak_ptr<TabBarController> g_current;

// Delay between a tap on the link tab and its action.
constexpr double kLinkActionDelaySeconds = 0.2;
constexpr double kPreloadDelaySeconds = 1.0;
constexpr double kTipDelaySeconds = 2.0;
// How far the selected screen's floating buttons rise while a one-line tip shows; text with a line
// break uses the two-line value.
constexpr qreal kTipLift = 40;
constexpr qreal kTipLiftTwoLines = 60;
constexpr double kTipLiftSeconds = 0.2;

// The maker's apps as the promotions see them: the link tab opens the very app a promotion would show.
AppManager &catalogue()
{
    // Dereferenced without a check, so the growth services' catalogue must be set before any tab
    // bar code runs.
    return *GrowthServices::shared().catalogue;
}

std::shared_ptr<uik::UIStoryboard> mainStoryboard()
{
    return uik::UIStoryboard::named(QStringLiteral("MainStoryboard"));
}

QColor onPrimary()
{
    return AppUI::color(AppUI::PaletteColor::onPrimary);
}

/// The feature tabs' look: the same colours in both states, so that the backdrop alone tells the current tab.
void setStandardItemLook(uik::UITabBarItem &item)
{
    item.setTitleColors(onPrimary(), onPrimary());
    // White at 15% opacity behind the selected item.
    item.setSelectedBackdropColor(QColor::fromRgbF(1, 1, 1, 0.15f));
}

std::optional<uik::UIImage> uiImage(const std::optional<platform::Image> &image)
{
    if (!image)
        return std::nullopt;
    return uik::UIImage(*image);
}

/// The remote menu as a list of texts; the built-in menu when it is absent or anything else.
QStringList menu()
{
    // Any non-text entry drops the whole remote list: for example ["x", 3] falls back to the
    // built-in menu, while an empty array is accepted and yields no feature tabs at all.
    const std::optional<QJsonValue> json = ShellConfig::newer().remoteParameterJSON(Parameter::menu);
    if (json && json->isArray()) {
        QStringList entries;
        bool texts = true;
        for (const QJsonValue &entry : json->toArray()) {
            if (!entry.isString()) {
                texts = false;
                break;
            }
            entries.append(entry.toString());
        }
        if (texts)
            return entries;
    }
    return AppConfig::getMenu();
}

// A navigation tab answers with its top screen, which may be null; any other tab, such as the link
// screen, answers with itself.
std::shared_ptr<uik::UIViewController> topScreenOf(const std::shared_ptr<uik::UIViewController> &tab)
{
    if (auto navigation = std::dynamic_pointer_cast<uik::UINavigationController>(tab))
        return navigation->topViewController();
    return tab;
}

void log(const QString &fullName, const std::optional<QVariantMap> &parameters = std::nullopt)
{
    StatisticsHelperSwift::log(StatisticsHelperSwift::Event::custom(fullName), false, parameters);
}

/// The plain screen of the link tab; a tap on the link tab never selects it.
class LinkTabViewController : public uik::UIViewController
{
public:
    UIK_CLASS_NAME("LinkTabViewController")
};
} // namespace

std::optional<QString> TabBarController::tabIdentifier(AppFeature feature)
{
    // Features without a screen base name have no tab; for example a base name "Foo" gives
    // "FooNavigationController".
    const std::optional<QString> base = feature.screenBaseName();
    if (!base)
        return std::nullopt;
    return *base + QStringLiteral("NavigationController");
}

std::shared_ptr<TabBarController> TabBarController::current()
{
    // Null once the last-loaded tab bar is destroyed, even if an older one still exists.
    return g_current.lock();
}

// ---- Building

void TabBarController::viewDidLoad()
{
    uik::UITabBarController::viewDidLoad();
    // shared_from_this requires the controller to be owned by a shared_ptr before its view loads.
    auto self = std::static_pointer_cast<TabBarController>(shared_from_this());
    ViewControllerManager::shared().setContainerController(self);
    g_current = self;
    // A link that arrives while the tab bar is on screen is followed at once, not at its next appearance.
    // On the phone a link brings the app back to the foreground, where the start-up milestone is reached
    // again and serves a link to a promoted app; the link's arrival stands for that here.
    DeepLinkManager::shared().setLinkArrivedObserver([] {
        // Rechecks current() on the main queue, so a link that arrives while no tab bar is visible
        // waits for the next viewWillAppear instead; the status argument is ignored by this class.
        platform::MainQueue::async([] {
            if (auto tabBar = current(); tabBar && tabBar->isVisible()) {
                tabBar->followPendingDeepLink();
                tabBar->viewDidAppearExtendedWithStatus(1);
            }
        });
    });
    // Built while the view loads, so the bar frame that addLinkTab measures for the separator is
    // the one at load time.
    buildTabs();
}

void TabBarController::buildTabs()
{
    std::vector<std::shared_ptr<uik::UIViewController>> tabs;
    const QStringList entries = menu();
    // The menu position i becomes the item's tag; skipped entries leave gaps, so tags need not
    // match tab positions.
    for (int i = 0; i < entries.size(); ++i) {
        const std::optional<AppFeature> feature = AppFeature::initWithRawValue(entries.at(i));
        const std::optional<QString> identifier = feature ? tabIdentifier(*feature) : std::nullopt;
        // Unknown ids and features without a tab identifier are skipped silently.
        if (!identifier)
            continue;
        auto navigation = std::dynamic_pointer_cast<uik::UINavigationController>(
            mainStoryboard()->instantiate(*identifier));
        // A missing storyboard entry, or one that is not a navigation controller, also skips the
        // feature, which then never enters m_features.
        if (!navigation)
            continue;
        if (auto top = navigation->topViewController())
            feature_screens::setFeature(*top, *feature);
        uik::UITabBarItem &item = navigation->tabBarItem();
        setStandardItemLook(item);
        item.setTitle(feature->tabBarItemTitle().value_or(QString()));
        const std::optional<uik::UIImage> icon = uiImage(feature->tabBarIcon());
        item.setImage(icon);
        item.setSelectedImage(icon);
        item.setTag(i);
        tabs.push_back(navigation);
        // Appended only once the tab is accepted, which keeps m_features index-aligned with the
        // tabs.
        m_features.append(*feature);
    }
    // Pushed after every feature tab, so the link tab is the last index that shouldHijack and
    // linkTabAnchor check.
    addLinkTab(tabs);
    setDelegate(std::static_pointer_cast<TabBarController>(shared_from_this()));
    setViewControllers(tabs);
    tabBar()->setClipsToBounds(true);
    tabBar()->appearance().shadowColor = onPrimary();
    // Raised after the tabs are set, so it stays on top of the bar's other children.
    if (m_separator)
        m_separator->raise();
}

void TabBarController::addLinkTab(std::vector<std::shared_ptr<uik::UIViewController>> &tabs)
{
    const std::optional<QString> firstSessionText
        = ShellConfig::newer().remoteParameterValue(Parameter::menuAppLinkFirstSession).text();
    bool isNumber = false;
    const double firstSession = firstSessionText ? firstSessionText->toDouble(&isNumber) : 0;
    // The setting must parse as a number of at least 1; absent, non-numeric, 0 or 0.5 hide the
    // link tab, while 3 shows it from the third session on.
    if (!isNumber || firstSession < 1) {
        m_isAppLinkVisible = false;
        return;
    }
    m_isAppLinkVisible = StatisticsHelper::sessionCount() >= firstSession;
    if (!m_isAppLinkVisible)
        return;
    QString linkedId = ShellConfig::newer().remoteParameterValue(Parameter::menuAppLinkId).stringValue();
    // Turns each literal backslash-n pair in the remote id into a real line break before the
    // catalogue lookup.
    linkedId.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    // May be null; the tab then offers the platforms chooser instead.
    m_linkedApp = catalogue().getAppById(linkedId);

    auto screen = std::make_shared<LinkTabViewController>();
    uik::UITabBarItem &item = screen->tabBarItem();
    item.setTag(0);
    if (m_linkedApp) {
        // A linked app's item gets only the title colours, without the selected backdrop that the
        // feature tabs use.
        item.setTitleColors(onPrimary(), onPrimary());
        item.setTitle(m_linkedApp->tabBarItemTitle().value_or(QString()));
        const std::optional<uik::UIImage> icon = uiImage(m_linkedApp->tabBarIcon());
        item.setImage(icon);
        item.setSelectedImage(icon);
    } else {
        setStandardItemLook(item);
        item.setTitle(getLocalizedString(QStringLiteral("TabBar.Platforms.MenuName")));
        const auto current = catalogue().currentApp();
        // With no current app, the icon name is built from the display name of Platform::none.
        const QString platformName = platformDisplayName(current ? current->platform() : Platform::none);
        const std::optional<uik::UIImage> icon = uik::UIImage::named(
            QStringLiteral("Platforms-") + platformName + QStringLiteral("-TabBarIcon"));
        item.setImage(icon);
        item.setSelectedImage(icon);
        // Counts the link tab itself.
        const int count = static_cast<int>(tabs.size()) + 1;
        const QStringList languages = uik::UIDevice::preferredLanguages();
        const bool english = !languages.isEmpty() && languages.first() == QLatin1String("en");
        const bool widePhone = uik::UIDevice::userInterfaceIdiom() == uik::UserInterfaceIdiom::phone
            && uik::UIScreen::bounds().width() * uik::UIScreen::scale() > 640;
        // The separator needs a phone wider than 640 pixels (points times scale), and with more
        // than four tabs the first preferred language must be exactly "en": five tabs in English
        // get one, five in French do not, and four tabs get one in any language.
        if (widePhone && !(count > 4 && !english)) {
            const qreal width = tabBar()->frame().width();
            auto *separator
                = new uik::UIView(QRectF(std::floor((1.0 - 1.0 / count) * width), 6, 1, 71), tabBar());
            separator->setBackgroundColor(onPrimary());
            separator->setUserInteractionEnabled(false);
            separator->show();
            m_separator = separator;
        }
    }
    tabs.push_back(screen);
}

// ---- Appearing

void TabBarController::viewWillAppear(bool animated)
{
    uik::UITabBarController::viewWillAppear(animated);
    // Checked on every appearance, as well as through manageTabBarVisibility.
    if (viewControllers().size() == 1)
        setTabBarHidden(true);
    // A pending link is taken on every appearance, not just the first.
    followPendingDeepLink();
}

void TabBarController::viewDidAppear(bool animated)
{
    uik::UITabBarController::viewDidAppear(animated);
    // Logged on every appearance, not just the first.
    UserFlowManager::shared().appendUserFlowNode(UserFlowManager::Node::startupEnd);
}

void TabBarController::viewDidAppearExtendedWithStatus(qint64)
{
    UserFlowManager::shared().appendUserFlowNode(UserFlowManager::Node::startupEnd);
}

int TabBarController::supportedInterfaceOrientations() const
{
    // Only the pad allows all four orientations.
    if (uik::UIDevice::userInterfaceIdiom() == uik::UserInterfaceIdiom::pad)
        return portrait | landscapeLeft | landscapeRight | portraitUpsideDown;
    return portrait;
}

void TabBarController::followPendingDeepLink()
{
    const auto app = catalogue().currentApp();
    if (!app)
        return;
    // Passes the lowercased raw values as the allowed heads, and the answer is compared in the
    // same lowercased form.
    QStringList allowed;
    for (const AppFeature &feature : app->features())
        allowed.append(feature.rawValue().toLower());
    const std::optional<QString> head
        = DeepLinkManager::shared().getNextPathComponentWithAllowedElements(allowed);
    if (!head)
        return;
    for (const AppFeature &feature : app->features()) {
        if (feature.rawValue().toLower() == *head) {
            // A feature of the app that has no tab is still shown: show pushes its screen on the
            // selected tab.
            show(feature);
            return;
        }
    }
}

// ---- Showing a feature

void TabBarController::showFeature(AppFeature feature)
{
    // Does nothing when no tab bar is current.
    if (auto tabBar = current())
        tabBar->show(feature);
}

void TabBarController::showFeature(const QString &featureId)
{
    if (const std::optional<AppFeature> feature = AppFeature::initWithRawValue(featureId))
        showFeature(*feature);
}

bool TabBarController::canShowFeature(const QString &featureId)
{
    const auto tabBar = current();
    return tabBar && tabBar->canShow(featureId);
}

bool TabBarController::canShow(const QString &featureId) const
{
    const std::optional<AppFeature> feature = AppFeature::initWithRawValue(featureId);
    // Only features that got a tab count, so a feature that is shown by a push answers false.
    return feature && m_features.contains(*feature);
}

void TabBarController::show(AppFeature feature)
{
    // -1 for a feature without a tab.
    const int index = static_cast<int>(m_features.indexOf(feature));
    if (index >= 0) {
        // Feature indexes are below the link tab's, so this returns false for them, but it still
        // re-enables the feature tabs as a side effect.
        if (shouldHijack(index)) {
            didHijack(index);
            return;
        }
        // The feature's own screen comes up, not what an earlier link pushed on its tab (a collage, say).
        if (auto tab = std::dynamic_pointer_cast<uik::UINavigationController>(viewControllers().at(index)))
            tab->popToRootViewController(false);
        // The pop above is unanimated, so the tab shows its root as soon as it is selected.
        setSelectedIndex(index);
        return;
    }
    // Features without a tab are pushed on the selected tab; nothing happens if that tab is not a
    // navigation controller, such as the link screen, or if the feature has no screen identifier.
    auto navigation = std::dynamic_pointer_cast<uik::UINavigationController>(selectedViewController());
    const std::optional<QString> identifier = feature.viewControllerIdentifier();
    if (!navigation || !identifier)
        return;
    auto screen = mainStoryboard()->instantiate(*identifier);
    if (!screen)
        return;
    // The screen gets its feature before the push.
    feature_screens::setFeature(*screen, feature);
    navigation->pushViewController(screen, true);
}

void TabBarController::openApp(const std::shared_ptr<App> &app, const std::optional<QString> &featureId,
                               const QString &source)
{
    const std::optional<AppFeature> feature
        = featureId ? AppFeature::initWithRawValue(*featureId) : std::nullopt;
    PromotedApp::openApp(app, feature, source);
}

void TabBarController::manageTabBarVisibility(uik::UIViewController *)
{
    // With the bar hidden, the selected screen already takes the whole height.
    if (viewControllers().size() == 1)
        setTabBarHidden(true);
}

void TabBarController::enableTabBar(bool enabled)
{
    const auto tabs = viewControllers();
    QColor color = onPrimary();
    // Disabled items keep their colour at 60% opacity; the selected title colour stays as it was.
    if (!enabled)
        color.setAlphaF(0.6);
    // Bounded by m_features, so the link tab after the feature tabs is never touched; badges are
    // cleared whether enabling or disabling.
    for (int i = 0; i < m_features.size() && i < static_cast<int>(tabs.size()); ++i) {
        uik::UITabBarItem &item = tabs[i]->tabBarItem();
        item.setEnabled(enabled);
        item.setTitleColors(color, item.selectedTitleColor());
        item.setBadgeValue(std::nullopt);
        item.setBadgeColor({});
    }
}

// ---- Taking over taps

int TabBarController::tabIndexOf(const std::shared_ptr<uik::UIViewController> &screen) const
{
    const auto tabs = viewControllers();
    // Compares the shared pointers by identity; a screen that is not one of the tabs gives -1.
    const auto found = std::find(tabs.begin(), tabs.end(), screen);
    return found == tabs.end() ? -1 : static_cast<int>(found - tabs.begin());
}

bool TabBarController::tabBarControllerShouldSelect(uik::UITabBarController &,
                                                    const std::shared_ptr<uik::UIViewController> &screen)
{
    const int index = tabIndexOf(screen);
    // Any tap that is not on the link tab selects normally, and so does index -1.
    if (!shouldHijack(index))
        return true;
    didHijack(index);
    // Returning false keeps the current tab selected, so the link tab is never shown.
    return false;
}

bool TabBarController::shouldHijack(int index)
{
    // Every selection question re-enables the feature tabs first, even when the tap is not taken
    // over.
    enableTabBar(true);
    // With three feature tabs plus the link tab, only index 3 is taken over.
    return m_isAppLinkVisible && index == static_cast<int>(viewControllers().size()) - 1;
}

void TabBarController::didHijack(int index)
{
    hideTip();
    // A user who is not logged in to the current platform gets no action, though the tip is still
    // hidden.
    if (!AppUserAccess::userLoggedInToCurrentPlatform())
        return;
    if (!m_isAppLinkVisible || index != static_cast<int>(viewControllers().size()) - 1)
        return;
    hideTip();
    std::weak_ptr<TabBarController> weak = std::static_pointer_cast<TabBarController>(shared_from_this());
    // Runs 0.2 s later on the main queue; the weak pointer drops the action if the tab bar is
    // destroyed meanwhile.
    platform::MainQueue::asyncAfter(platform::seconds(kLinkActionDelaySeconds), [weak] {
        if (auto self = weak.lock())
            self->runLinkAction();
    });
}

void TabBarController::runLinkAction()
{
    if (m_linkedApp) {
        log(QStringLiteral("a_menuLinkedApp"),
            QVariantMap {{QStringLiteral("Is installed"), m_linkedApp->isInstalled()}});
        const bool generic
            = ShellConfig::newer().remoteParameterValue(Parameter::isAppDetailsButtonGeneric).boolValue();
        // A linked app opens without a feature; the source is "menu-2" when the remote flag is
        // set.
        openApp(m_linkedApp, std::nullopt, generic ? QStringLiteral("menu-2") : QStringLiteral("menu"));
        return;
    }
    log(QStringLiteral("a_menuPlatforms"));
    // Without a linked app, the tap offers the same product on other platforms.
    showPlatformsChooser();
}

QList<std::shared_ptr<App>> TabBarController::chooserApps(const App &current)
{
    QList<std::shared_ptr<App>> apps;
    // Apps of the current group, fetched with Platform::none, are kept only when their Pro flag
    // matches the current app's, in the order the catalogue returns them.
    for (const auto &app : catalogue().getAppsWithGroupId(current.groupId(), Platform::none)) {
        if (app->isProVersion() == current.isProVersion())
            apps.append(app);
    }
    return apps;
}

void TabBarController::showPlatformsChooser()
{
    const auto current = catalogue().currentApp();
    if (!current)
        return;
    const QList<std::shared_ptr<App>> apps = chooserApps(*current);
    // Fewer than two apps leaves nothing to choose, so no sheet appears.
    if (apps.size() < 2)
        return;
    using Action = uik::UIAlertAction;
    auto sheet = std::make_shared<uik::UIAlertController>(
        getLocalizedString(QStringLiteral("TabBar.Platforms.Title")), std::nullopt,
        uik::UIAlertController::Style::actionSheet);
    const int selected = selectedIndex();
    // The selected tab's feature is carried over to the other app; with the link tab or nothing
    // selected, no feature is passed.
    const std::optional<QString> selectedFeature = selected >= 0 && selected < m_features.size()
        ? std::optional<QString>(m_features.at(selected).rawValue())
        : std::nullopt;
    for (const auto &app : apps) {
        const QString title = platformDisplayName(app->platform());
        // The current app, matched on id, group and platform, is listed as a destructive action
        // with no handler.
        if (app->appId() == current->appId() && app->groupId() == current->groupId()
            && app->platform() == current->platform()) {
            sheet->addAction(std::make_shared<Action>(title, Action::Style::destructive));
            continue;
        }
        sheet->addAction(
            std::make_shared<Action>(title, Action::Style::defaultStyle, [app, selectedFeature](Action &) {
                openApp(app, selectedFeature, QStringLiteral("menu"));
            }));
    }
    if (uik::UIDevice::userInterfaceIdiom() == uik::UserInterfaceIdiom::pad) {
        const qreal width = tabBar()->frame().width();
        const int count = static_cast<int>(viewControllers().size());
        // On the pad the sheet points at the middle of the last tab at the bar's top: with 4 tabs
        // on a 768-wide bar, x = floor((1 - 1/8) × 768) = 672.
        sheet->setSourceView(
            view(),
            QRectF(std::floor((1.0 - 1.0 / (2 * count)) * width), std::floor(tabBar()->frame().top()), 0, 0));
    }
    present(sheet, true);
}

// ---- The link tip

uik::UIView *TabBarController::linkTabAnchor()
{
    uik::UITabBar *bar = tabBar();
    // The last item's rect, which is the link tab's when the link tab is visible.
    const QRectF itemRect = bar->itemRect(bar->itemCount() - 1);
    // Created once per tab bar and only moved afterwards, so every tip anchors to the same view.
    if (!m_anchor) {
        m_anchor = new uik::UIView(itemRect, bar);
        m_anchor->setUserInteractionEnabled(false);
        m_anchor->show();
    }
    m_anchor->setFrame(itemRect);
    return m_anchor;
}

void TabBarController::showMenuTip()
{
    if (!m_isAppLinkVisible)
        return;
    // An installed linked app gets its own tip once ever, and only for a logged-in user; the
    // session-based tip below is then never considered.
    if (m_linkedApp && m_linkedApp->isInstalled()) {
        if (AppUserAccess::userLoggedInToCurrentPlatform()
            && !Utils::getPersistentBoolVariable(linkedAppTipInstalledKey)) {
            Utils::setPersistentBoolVariable(linkedAppTipInstalledKey, true);
            showTipWithKey(QStringLiteral("TabBar.LinkedApp.Tip.Installed"));
        }
        return;
    }
    // The session-based tip shows at most once per tab bar instance.
    if (m_appLinkTipShown)
        return;
    QList<qint64> sessions;
    const std::optional<QJsonValue> json
        = ShellConfig::newer().remoteParameterJSON(Parameter::menuAppLinkTipSessions);
    if (json && json->isArray()) {
        for (const QJsonValue &entry : json->toArray()) {
            // Non-numeric entries are ignored: [2, "x", 5] shows the tip in sessions 2 and 5 only.
            if (entry.isDouble())
                sessions.append(entry.toInteger());
        }
    }
    const QString event = m_linkedApp ? QStringLiteral("a_menuLinkedApp") : QStringLiteral("a_menuPlatforms");
    // Once the link tab's action event has been logged, the tip no longer shows.
    if (!sessions.contains(StatisticsHelper::sessionCount())
        || StatisticsHelperSwift::getCountOfEvent(StatisticsHelperSwift::Event::custom(event)) != 0)
        return;
    // Set before showing, so a repeated call does nothing.
    m_appLinkTipShown = true;
    showTipWithKey(m_linkedApp ? QStringLiteral("TabBar.LinkedApp.Tip")
                               : QStringLiteral("TabBar.Platforms.Tip"));
}

void TabBarController::showTipWithKey(const QString &key)
{
    const QString text = getLocalizedString(key);
    // A line break in the localized text means two lines, so the buttons rise by 60 instead of 40.
    const qreal lift = text.contains(u'\n') ? kTipLiftTwoLines : kTipLift;
    std::weak_ptr<TabBarController> weak = std::static_pointer_cast<TabBarController>(shared_from_this());
    // The screen raised is the one lowered, even when another tab is selected by the time the tip goes;
    // held weakly, as the screen may be gone by then.
    auto raised = std::make_shared<std::weak_ptr<uik::UIViewController>>();
    auto move = [](uik::UIViewController &screen, qreal offset) {
        uik::AnimationOptions options;
        options.curve = uik::AnimationCurve::easeIn();
        // The screen is captured by reference; raise and lower call move only with a screen they
        // hold strongly.
        uik::Animator::shared().animate(platform::seconds(kTipLiftSeconds), options, [&screen, offset] {
            feature_screens::setOverlayButtonBottomOffset(screen, offset);
        });
    };
    // Runs when the tip appears: it lifts the top screen of whichever tab is selected then, and
    // remembers that screen.
    auto raise = [weak, raised, move, lift] {
        auto self = weak.lock();
        if (!self)
            return;
        auto top = topScreenOf(self->selectedViewController());
        if (!top)
            return;
        *raised = top;
        move(*top, -lift);
    };
    // Runs when the tip goes: it puts that same screen's buttons back to 0 if the screen still
    // exists, then forgets it.
    auto lower = [raised, move] {
        if (auto screen = raised->lock())
            move(*screen, 0);
        raised->reset();
    };
    // Anchored above the link tab's item and passed the 2 s tip delay; the tip is held through a
    // QPointer, so the pointer reads null once the tip is destroyed.
    m_linkedAppTip = TipManager::showTip(text, view(), PopTip::Direction::up, linkTabAnchor(), std::nullopt,
                                         false, kTipDelaySeconds, AppUI::font(AppUI::fontNameBold(), 14),
                                         AppUI::color(AppUI::PaletteColor::tip), raise, lower);
}

void TabBarController::hideTip()
{
    // A tip that is already destroyed leaves the pointer null, and then nothing happens.
    if (m_linkedAppTip)
        m_linkedAppTip->hide(false);
}

// ---- Preloading

void TabBarController::preloadFeaturesIfNeeded()
{
    if (auto tabBar = current())
        tabBar->preloadIfNeeded();
}

void TabBarController::preloadIfNeeded()
{
    if (m_didPreloadFeatures)
        return;
    // Latched before the delayed work runs, so later calls on this tab bar do nothing even if the
    // preload never happens.
    m_didPreloadFeatures = true;
    // The tabs are held weakly, so the delayed task keeps none alive; each tab's top screen is
    // taken only when the task runs, a second later.
    std::vector<std::weak_ptr<uik::UIViewController>> tabs;
    for (const auto &tab : viewControllers())
        tabs.push_back(tab);
    platform::MainQueue::asyncAfter(platform::seconds(kPreloadDelaySeconds), [tabs] {
        for (const auto &weak : tabs) {
            if (auto top = topScreenOf(weak.lock()))
                feature_screens::preload(*top);
        }
    });
}

// ---- The screen kit's view

void CurrentTabBarHost::enableTabBar(bool enabled)
{
    // Each host call forwards to the current tab bar and does nothing without one.
    if (auto tabBar = TabBarController::current())
        tabBar->enableTabBar(enabled);
}

void CurrentTabBarHost::hideTip()
{
    if (auto tabBar = TabBarController::current())
        tabBar->hideTip();
}

void CurrentTabBarHost::preloadFeaturesIfNeeded()
{
    TabBarController::preloadFeaturesIfNeeded();
}

int CurrentTabBarHost::tabCount() const
{
    const auto tabBar = TabBarController::current();
    return tabBar ? static_cast<int>(tabBar->viewControllers().size()) : 0;
}

bool CurrentTabBarHost::isInAppTabBar(const uik::UIViewController &screen) const
{
    const auto tabBar = TabBarController::current();
    // Compares against the current instance only, so a screen in an older tab bar answers false.
    return tabBar && screen.tabBarController() == tabBar;
}

} // namespace velmorant
