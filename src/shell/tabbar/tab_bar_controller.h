#pragma once

#include "platform/qtuikit/ui_tab_bar_controller.h"
#include "shell/catalogue/app.h"
#include "shell/catalogue/app_feature.h"
#include "ui_kit/base/base_view_controller_protocol.h"
#include "ui_kit/hooks/shell_hooks.h"
#include "ui_kit/tips/pop_tip.h"

#include <QList>
#include <QPointer>
#include <memory>
#include <optional>

namespace velmorant {

/// The app's root screen after the launch: one tab per feature of the remote menu and, from a given
/// session on, a last tab that opens another app of the maker (or lets the user choose the app for
/// another platform). It hands each tab's screen its feature, follows deep links to a tab or a pushed
/// screen, shows the tip over the link tab, lets the feature screens preload, and reports the end of the
/// start-up each time it appears. Tabs are found by position, never by tag (the link tab shares tag 0).
/// Main thread only.
class TabBarController : public platform::uik::UITabBarController,
                         public BaseViewControllerProtocol,
                         public platform::uik::UITabBarControllerDelegate
{
public:
    UIK_CLASS_NAME("TabBarController")

    /// The storyboard identifier of a feature's tab: its screen base name + "NavigationController".
    static std::optional<QString> tabIdentifier(AppFeature feature);
    /// The persistent flag of the tip shown for an installed linked app.
    static inline const QString linkedAppTipInstalledKey = QStringLiteral("tabBarLinkedAppTipInstalled");

    /// The tab bar on screen (the one loaded last that still exists).
    static std::shared_ptr<TabBarController> current();

    const QList<AppFeature> &features() const { return m_features; }
    bool isAppLinkVisible() const { return m_isAppLinkVisible; }
    const std::shared_ptr<App> &linkedApp() const { return m_linkedApp; }
    PopTip *linkedAppTip() const { return m_linkedAppTip; }
    bool didPreloadFeatures() const { return m_didPreloadFeatures; }
    bool appLinkTipShown() const { return m_appLinkTipShown; }
    /// The separator drawn left of the link tab on wide phones, if any.
    platform::uik::UIView *separator() const { return m_separator; }

    /// Shows a feature on the tab bar on screen: selects its tab, else pushes its screen on the selected
    /// tab. The older entry takes the feature id and ignores an unknown one.
    static void showFeature(AppFeature feature);
    static void showFeature(const QString &featureId);
    /// Whether the id names a feature with a tab on the tab bar on screen.
    static bool canShowFeature(const QString &featureId);
    /// Opens the app: installed, through its scheme (at the feature); else its details or its App Store page.
    static void openApp(const std::shared_ptr<App> &app, const std::optional<QString> &featureId,
                        const QString &source);
    /// The apps the platforms chooser offers for the current app: its product line in the order of their
    /// platforms, of its own edition (Pro or not).
    static QList<std::shared_ptr<App>> chooserApps(const App &current);
    /// Once per tab bar, a second later: the feature screens on top of the tabs preload.
    static void preloadFeaturesIfNeeded();

    void show(AppFeature feature);
    bool canShow(const QString &featureId) const;
    /// With exactly one tab: hides the bar and lets the screen's layout reach under the bottom edge.
    void manageTabBarVisibility(platform::uik::UIViewController *screen);
    /// Enables or disables the feature tabs (never the link tab), in their colours, without badges.
    void enableTabBar(bool enabled);
    void showMenuTip();
    void hideTip();
    void preloadIfNeeded();
    /// Takes the pending deep link's head when it names one of the current app's features, and shows it.
    void followPendingDeepLink();

    /// The kit's questions before a tab is selected: whether the tap is taken over, and what is done then.
    bool shouldHijack(int index);
    void didHijack(int index);

    // BaseViewControllerProtocol: tracked, with no view event of its own.
    bool responds(Operation) const override { return true; }
    std::optional<QString> getViewEventName() override { return std::nullopt; }
    void viewDidAppearExtendedWithStatus(qint64 status) override;
    int supportedInterfaceOrientations() const override;

    bool tabBarControllerShouldSelect(platform::uik::UITabBarController &,
                                      const std::shared_ptr<platform::uik::UIViewController> &) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    void buildTabs();
    void addLinkTab(std::vector<std::shared_ptr<platform::uik::UIViewController>> &tabs);
    void runLinkAction();
    void showPlatformsChooser();
    void showTipWithKey(const QString &key);
    platform::uik::UIView *linkTabAnchor();
    int tabIndexOf(const std::shared_ptr<platform::uik::UIViewController> &screen) const;

    QList<AppFeature> m_features;
    bool m_isAppLinkVisible = false;
    std::shared_ptr<App> m_linkedApp;
    QPointer<PopTip> m_linkedAppTip;
    bool m_didPreloadFeatures = false;
    bool m_appLinkTipShown = false;
    QPointer<platform::uik::UIView> m_separator;
    QPointer<platform::uik::UIView> m_anchor;
};

/// The tab bar on screen as the screen kit sees it.
class CurrentTabBarHost final : public TabBarHost
{
public:
    void enableTabBar(bool enabled) override;
    void hideTip() override;
    void preloadFeaturesIfNeeded() override;
    int tabCount() const override;
    bool isInAppTabBar(const platform::uik::UIViewController &screen) const override;
};

} // namespace velmorant
