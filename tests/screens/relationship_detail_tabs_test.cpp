#include "core/config/app_config_swift.h"
#include "core/config/remote_configuration.h"
#include "core/utils/utils.h"
#include "platform/qtuikit/test_driver.h"
#include "platform/qtuikit/ui_navigation_controller.h"
#include "sandbox_screen_fixture.h"
#include "screens/detail/detail_scenes.h"
#include "screens/detail/user_detail_view_controller.h"
#include "screens/relationships/relationship_scenes.h"
#include "screens/relationships/relationship_view_controller.h"
#include "sharing/themes/theme_context.h"
#include "shell/deeplinks/deep_link_manager.h"
#include "shell/launch/shell_config.h"
#include "shell/launch/shell_setup.h"
#include "shell/tabbar/tab_bar_controller.h"
#include "social/relationships/relationship_manager.h"
#include "ui_kit/controls/styled_button.h"
#include "ui_kit/hooks/shell_hooks.h"
#include "ui_kit/style/app_ui.h"

namespace velmorant::test {
namespace {

namespace uik = platform::uik;

/// The followers and following tabs of the app's tab bar on a tablet, against the simulated Twitter
/// service: a small audience downloaded for real, and each list's profile detail beside it.
class DetailBesideTheListInTheTabBar : public SandboxScreenTest
{
protected:
    DetailBesideTheListInTheTabBar()
    {
        world.demo.followers = 24;
        world.demo.friends = 12;
        world.demo.tweets = 20;
        world.demo.mentions = 5;
    }

    void SetUp() override
    {
        SandboxScreenTest::SetUp();
        uik::UIDevice::setProfile(uik::DeviceProfile::pad());
        window = std::make_unique<uik::UIWindow>();
        registerDetailScenes(storyboard);
        registerRelationshipScenes(storyboard);
        registerShellScenes(storyboard);
        config->set(QStringLiteral("remoteConfigAppVersion"), QStringLiteral("99"));
        config->set(QStringLiteral("menu"), QStringLiteral(R"(["Followers","Following"])"));
        config->set(QStringLiteral("isShareableContentAutomatic"), QStringLiteral("false"));
        configuration->fetchAndActivate([](platform::OptionalError) {});
        ShellConfig::setConfiguration(configuration);
        ShellHooks hooks = ShellHooks::shared();
        hooks.currentAppPlatform = [] {
            return Platform::twitter;
        };
        previousHooks = ShellHooks::install(std::move(hooks));
        manager->setPlatform(qint32(Platform::twitter));
        write([this](StoreContext &context) { Profile::findOrCreateEntityInContext(context, me); });
        // Visits after the first: no first-visit pop-up over the lists.
        for (const char *screen : {"v_followersLoaded", "v_followingLoaded"})
            StatisticsHelperSwift::log(StatisticsHelperSwift::Event::custom(QString::fromLatin1(screen)));
    }

    void TearDown() override
    {
        followers.reset();
        following.reset();
        tabBar.reset();
        DeepLinkManager::shared().setLinkArrivedObserver({});
        SandboxScreenTest::TearDown();
        manager.reset();
        ShellHooks::install(previousHooks);
        ShellConfig::setConfiguration(nullptr);
    }

    /// The tab bar on screen, both lists on the test's manager and configuration, the followers' first
    /// load over with its first row's detail refreshed.
    void showTabBar()
    {
        tabBar = std::dynamic_pointer_cast<TabBarController>(
            storyboard->instantiate(QStringLiteral("TabBarController")));
        ASSERT_TRUE(tabBar);
        tabBar->loadViewIfNeeded();
        ASSERT_EQ(tabBar->viewControllers().size(), 2u);
        for (std::size_t tab = 0; tab < 2; ++tab) {
            auto navigation
                = std::dynamic_pointer_cast<uik::UINavigationController>(tabBar->viewControllers().at(tab));
            ASSERT_TRUE(navigation);
            auto screen
                = std::dynamic_pointer_cast<RelationshipViewController>(navigation->topViewController());
            ASSERT_TRUE(screen);
            screen->setTopElementManager(manager);
            screen->setConfiguration(&appConfig);
            screen->setThemeContext(
                ThemeContext {&clock.clock(), QTimeZone::utc(), std::nullopt, &appConfig});
            (tab == 0 ? followers : following) = screen;
        }
        window->setRootViewController(tabBar);
        window->makeKeyAndVisible();
        settleDetailOf(*followers);
    }

    /// Runs the network and the store until the screen's list has come and its detail has refreshed the
    /// account, then lets what waits on the clock (the overlay going) end.
    void settleDetailOf(RelationshipViewController &screen)
    {
        ASSERT_TRUE(waitFor([&] {
            const auto &detail = screen.profileDetailViewController();
            return screen.relationships() && !screen.relationships()->isEmpty() && detail
                && !detail->activityIndicator()->isAnimating()
                && !detail->relationshipButtonView()->isHidden();
        }));
        clock->settle(std::chrono::seconds(1));
    }

    /// Opens the account's row of the list beside it, with a tap, unless its detail is open already.
    void openRow(RelationshipViewController &screen, const QString &account)
    {
        if (screen.profileDetailViewController()->profile.profileID == account)
            return;
        const QList<Relationship> &rows = *screen.relationships();
        for (qint64 row = 0; row < rows.size(); ++row) {
            const std::optional<Profile> shown = screen.accountOfRow(row);
            if (!shown || shown->profileID != account)
                continue;
            ASSERT_TRUE(uik::drive::select(*screen.relationshipTableView(), uik::IndexPath {0, row}));
            settleDetailOf(screen);
            ASSERT_EQ(screen.profileDetailViewController()->profile.profileID, account);
            return;
        }
        FAIL() << "no row of " << account.toStdString();
    }

    /// Taps the detail's follow or unfollow button and waits for the account's refresh after it.
    void tapRelationshipButton(UserDetailViewController &detail, bool follows)
    {
        const qint64 account = detail.profile.profileID.toLongLong();
        ASSERT_TRUE(uik::drive::tap(*detail.relationshipButton()));
        ASSERT_TRUE(waitFor([&] {
            return sandbox->world().follows(sandbox->demoUserId(), account) == follows
                && detail.outgoingRelationshipExists() == follows
                && !detail.activityIndicator()->isAnimating() && !detail.relationshipButtonView()->isHidden();
        }));
        clock->settle(std::chrono::seconds(1));
    }

    /// The paths the simulated service was asked for since its log was last cleared, on every host.
    QStringList requests() const
    {
        QStringList paths;
        for (const sandbox::LogEntry &entry : sandbox->log().entries())
            paths << entry.path;
        return paths;
    }

    static QString text(const char *key) { return Utils::getLocalizedString(QString::fromLatin1(key)); }

    std::shared_ptr<RemoteConfiguration> configuration
        = std::make_shared<RemoteConfiguration>(config, QStringLiteral("1.0.0"));
    AppConfigSwift appConfig {configuration};
    std::shared_ptr<RelationshipManager> manager = std::make_shared<RelationshipManager>();
    std::shared_ptr<TabBarController> tabBar;
    std::shared_ptr<RelationshipViewController> followers;
    std::shared_ptr<RelationshipViewController> following;
    ShellHooks previousHooks;
};

TEST_F(DetailBesideTheListInTheTabBar, AFollowChangedOnTheOtherTabShowsInTheDetailWhenItsTabComesBack)
{
    showTabBar();
    // A follower the user does not follow back, whose detail asks Twitter for its data.
    QString fan;
    for (qint64 row = 0; row < followers->relationships()->size() && fan.isEmpty(); ++row) {
        const std::optional<Profile> account = followers->accountOfRow(row);
        if (!account)
            continue;
        const qint64 id = account->profileID.toLongLong();
        if (!account->isPrivate.value_or(false) && sandbox->world().isVisible(id)
            && !sandbox->world().follows(sandbox->demoUserId(), id))
            fan = account->profileID;
    }
    ASSERT_FALSE(fan.isEmpty());
    openRow(*followers, fan);
    const std::shared_ptr<UserDetailViewController> besideFollowers
        = followers->profileDetailViewController();
    const qint64 audience = sandbox->world().user(fan.toLongLong())->followersCount;
    EXPECT_EQ(besideFollowers->followersLabel()->text(), QString::number(audience));

    // Followed from the followers' tab.
    tapRelationshipButton(*besideFollowers, true);
    EXPECT_EQ(besideFollowers->relationshipButton()->currentTitle(), text("USERDETAIL_UNFOLLOW_BUTTON"));
    EXPECT_EQ(besideFollowers->followersLabel()->text(), QString::number(audience + 1));

    // Unfollowed from the following tab, where the account is listed now.
    ASSERT_TRUE(uik::drive::tapTab(*tabBar, 1));
    settleDetailOf(*following);
    EXPECT_FALSE(besideFollowers->isVisible());
    openRow(*following, fan);
    const std::shared_ptr<UserDetailViewController> besideFollowing
        = following->profileDetailViewController();
    EXPECT_EQ(besideFollowing->relationshipButton()->currentTitle(), text("USERDETAIL_UNFOLLOW_BUTTON"));
    tapRelationshipButton(*besideFollowing, false);
    EXPECT_EQ(besideFollowing->relationshipButton()->currentTitle(), text("USERDETAIL_FOLLOW_BUTTON"));

    // Back on the followers' tab, the same detail asks Twitter again, and only what its refresh asks.
    sandbox->log().clear();
    ASSERT_TRUE(uik::drive::tapTab(*tabBar, 0));
    ASSERT_TRUE(waitFor([&] {
        return requests().contains(QStringLiteral("/1.1/friendships/show.json"))
            && !besideFollowers->activityIndicator()->isAnimating();
    }));
    clock->settle(std::chrono::seconds(1));
    EXPECT_EQ(followers->profileDetailViewController(), besideFollowers) << "the detail stays";
    EXPECT_TRUE(besideFollowers->isVisible());
    EXPECT_EQ(
        requests(),
        (QStringList {QStringLiteral("/1.1/users/show.json"), QStringLiteral("/1.1/friendships/show.json")}));
    EXPECT_FALSE(besideFollowers->outgoingRelationshipExists());
    EXPECT_FALSE(besideFollowers->relationshipButtonView()->isHidden());
    EXPECT_EQ(besideFollowers->relationshipButton()->currentTitle(), text("USERDETAIL_FOLLOW_BUTTON"));
    EXPECT_EQ(besideFollowers->relationshipButton()->buttonStyle(), AppUI::ButtonStyle::standard);
    EXPECT_EQ(besideFollowers->followersLabel()->text(), QString::number(audience));

    // Its button now follows again, with no second unfollow.
    sandbox->log().clear();
    tapRelationshipButton(*besideFollowers, true);
    EXPECT_TRUE(requests().contains(QStringLiteral("/1.1/friendships/create.json")));
    EXPECT_FALSE(requests().contains(QStringLiteral("/1.1/friendships/destroy.json")));
}

} // namespace
} // namespace velmorant::test
