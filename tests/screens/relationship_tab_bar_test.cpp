/*
 * Checks that the followers screen's word-cloud button, shown in a two-tab bar, switches to the
 * word-cloud tab and brings back that tab's own screen even after a link has pushed another screen
 * onto it. The fixture fixes the clock, writes the menu and flags into the fake configuration,
 * installs a tab-bar host that never preloads, and clears pending links. It also registers
 * LinkedCollageOpener under the lunderwick feature's identifier, which pushes CollageStandIn when
 * it sees a "collage" link. showTabBar must run before wordCloudTab or the test body, and the
 * destructor puts every shared singleton back.
 */
#include "relationship_fixture.h"
#include "screens/top_posts/top_posts_scenes.h"
#include "shell/deeplinks/deep_link_manager.h"
#include "shell/flow/user_flow_manager.h"
#include "shell/launch/shell_config.h"
#include "shell/launch/shell_setup.h"
#include "shell/quiet_user_flow.h"
#include "shell/tabbar/tab_bar_controller.h"

#include <QScopeGuard>

namespace velmorant::test {
namespace {

namespace uik = platform::uik;

// An empty screen that the test only recognises by its type, on top of the word-cloud tab's
// navigation stack.
class CollageStandIn final : public uik::UIViewController
{
public:
    UIK_CLASS_NAME("CollageStandIn")
};

/// Takes "collage" from a pending link as the top-posts screen does, and pushes the collage.
class LinkedCollageOpener final : public uik::UIViewController
{
public:
    UIK_CLASS_NAME("LinkedCollageOpener")

protected:
    // The base call comes first. Because of the short-circuit, the navigation controller is only
    // asked for once the link call returns true. The push is unanimated, so the stack has already
    // changed when the test next settles.
    void viewDidAppear(bool animated) override
    {
        uik::UIViewController::viewDidAppear(animated);
        if (DeepLinkManager::shared().getNextPathComponentWithAllowedElements({QStringLiteral("collage")})
            && navigationController())
            navigationController()->pushViewController(std::make_shared<CollageStandIn>(), false);
    }
};

/// The tab bar as the screens see it, without the preloading of the other tabs' screens.
class TabBarOnScreen final : public TabBarHost
{
public:
    void enableTabBar(bool enabled) override { m_current.enableTabBar(enabled); }
    void hideTip() override { m_current.hideTip(); }
    // Does nothing, so this host never loads another tab's screens ahead of time.
    void preloadFeaturesIfNeeded() override { }
    int tabCount() const override { return m_current.tabCount(); }
    bool isInAppTabBar(const uik::UIViewController &screen) const override
    {
        return m_current.isInAppTabBar(screen);
    }

private:
    // Every other call of the host is forwarded to this object.
    CurrentTabBarHost m_current;
};

/// The followers screen in the app's tab bar, beside the word cloud's tab, ten days before Christmas.
class FollowersInTheTabBar : public RelationshipScreenTest
{
protected:
    FollowersInTheTabBar()
    {
        // The fixed moment is why the followers screen's word-cloud button reads "Christmas" in
        // the test below.
        clock->setNow(QDateTime(QDate(2026, 12, 15), QTime(12, 0), QTimeZone::utc()));
        configService->setValue(QStringLiteral("isShareableContentAutomatic"), QStringLiteral("true"));
        configService->setValue(QStringLiteral("customWordCloud"), QString());
        // The menu sets the tabs and their order, Followers first and WordCloud second. showTabBar
        // relies on this when it expects two controllers and takes the followers screen from index
        // 0.
        configService->setValue(QStringLiteral("menu"), QStringLiteral(R"(["Followers","WordCloud"])"));
        // The values must be written before the fetch, and the fetch must run before the
        // configuration is installed for the shell. The fetch callback is ignored.
        configuration->fetchAndActivate([](platform::OptionalError) {});
        ShellConfig::setConfiguration(configuration);
        // The shared hooks are copied, only the tab bar is swapped for TabBarOnScreen, and the
        // copy is installed back.
        ShellHooks hooks = ShellHooks::shared();
        hooks.tabBar = std::make_shared<TabBarOnScreen>();
        ShellHooks::install(std::move(hooks));
        test::quietUserFlow();
        // Clears any link left by an earlier test, so it cannot reach these screens.
        DeepLinkManager::shared().clear();

        storyboard = uik::UIStoryboard::named(QStringLiteral("MainStoryboard"));
        registerShellScenes(storyboard);
        // Registered after the shell scenes, under the feature that the test's link names.
        storyboard->registerScene(*AppFeature(AppFeature::lunderwick).viewControllerIdentifier(),
                                  [] { return std::make_shared<LinkedCollageOpener>(); });
    }
    ~FollowersInTheTabBar() override
    {
        tabBar.reset();
        DeepLinkManager::shared().clear();
        DeepLinkManager::shared().setLinkArrivedObserver({});
        UserFlowManager::shared().setDependencies({});
        ShellConfig::setConfiguration(nullptr);
        registerTopPostsScenes(storyboard);
    }

    /// The tab bar on screen, its followers screen on the test's fakes, the first visit's pop-up gone.
    void showTabBar()
    {
        // Each failed ASSERT leaves this method early. Callers must therefore not assume that
        // tabBar, navigation or screen are set.
        tabBar = std::dynamic_pointer_cast<TabBarController>(
            storyboard->instantiate(QStringLiteral("TabBarController")));
        ASSERT_TRUE(tabBar);
        tabBar->loadViewIfNeeded();
        ASSERT_EQ(tabBar->viewControllers().size(), 2u);
        navigation = std::dynamic_pointer_cast<uik::UINavigationController>(tabBar->viewControllers().at(0));
        ASSERT_TRUE(navigation);
        screen = std::dynamic_pointer_cast<RelationshipViewController>(navigation->topViewController());
        ASSERT_TRUE(screen);
        // The fakes are handed to the screen before show(), so its first appearance already reads
        // them.
        screen->setTopElementManager(manager);
        screen->setConfiguration(&config);
        screen->setThemeContext(ThemeContext {&clock.clock(), QTimeZone::utc(), std::nullopt, &config});
        manager->setPlatformForceRefresh(true);
        show(tabBar);
        settle();
        // Closes the pop-up of the first visit, which would otherwise cover the screen.
        dismissAnyAlert();
    }
    std::shared_ptr<uik::UINavigationController> wordCloudTab() const
    {
        // The second tab. This is null if it is not a navigation controller, and it needs
        // showTabBar to have run with both tabs.
        return std::dynamic_pointer_cast<uik::UINavigationController>(tabBar->viewControllers().at(1));
    }

    std::shared_ptr<uik::UIStoryboard> storyboard;
    std::shared_ptr<TabBarController> tabBar;
};

TEST_F(FollowersInTheTabBar, TheSeasonsButtonOpensTheWordCloudWhateverALinkPushedOnItsTab)
{
    showTabBar();
    const auto wordCloud = wordCloudTab();
    ASSERT_TRUE(wordCloud);
    // The tab's own screen is kept before any link, so the last checks can compare against it.
    const std::shared_ptr<uik::UIViewController> wordCloudScreen = wordCloud->topViewController();

    // On the word cloud's tab, a link opens the collage of the top posts there.
    ASSERT_TRUE(uik::drive::tapTab(*tabBar, 1));
    settle();
    // Opened while tab 1 is selected, so the collage is pushed onto the word-cloud tab's stack.
    ASSERT_TRUE(DeepLinkManager::shared().open(QUrl(QStringLiteral("doviridadi://lunderwick/collage"))));
    settle();
    ASSERT_TRUE(std::dynamic_pointer_cast<CollageStandIn>(wordCloud->topViewController()));

    ASSERT_TRUE(uik::drive::tapTab(*tabBar, 0));
    settle();
    // Returning to the followers tab may bring the pop-up back, so it is dismissed again before
    // the button is used.
    dismissAnyAlert();
    ASSERT_TRUE(screen->wordCloudButton());
    EXPECT_EQ(screen->wordCloudButton()->currentTitle(), QStringLiteral("Christmas"));
    ASSERT_TRUE(uik::drive::tap(*screen->wordCloudButton()));
    settle();
    EXPECT_EQ(tabBar->selectedIndex(), 1);
    // The button must show the tab's own screen, not only switch to the tab where the collage was
    // left on top.
    EXPECT_EQ(wordCloud->topViewController(), wordCloudScreen) << "the word cloud, not the collage";
    EXPECT_TRUE(wordCloudScreen->isVisible());
}

} // namespace
} // namespace velmorant::test
