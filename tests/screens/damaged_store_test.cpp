#include "core/app_fakes.h"
#include "core/errors/app_error.h"
#include "platform/qtuikit/test_driver.h"
#include "platform/qtuikit/ui_switch.h"
#include "sandbox_screen_fixture.h"
#include "screens/app_scenes.h"
#include "shell/catalogue/app_feature.h"
#include "shell/deeplinks/deep_link_manager.h"
#include "shell/flow/user_flow_manager.h"
#include "shell/launch/shell_config.h"
#include "shell/quiet_user_flow.h"
#include "shell/tabbar/tab_bar_controller.h"
#include "ui_kit/dialogs/alert_view_controller_swift.h"
#include "ui_kit/hooks/shell_hooks.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>

using namespace velmorant;
namespace uik = velmorant::platform::uik;
using namespace std::chrono_literals;

namespace {

/// The spinners turning in any of the app's windows, each named by the view that holds it.
QStringList turningSpinners()
{
    QStringList turning;
    for (QWidget *window : QApplication::topLevelWidgets())
        for (const uik::UIActivityIndicatorView *spinner :
             window->findChildren<uik::UIActivityIndicatorView *>())
            if (spinner->isAnimating())
                turning << QString::fromLatin1(spinner->parentWidget()->metaObject()->className());
    return turning;
}

/// The app's tab bar with a tab for every feature whose screen the app makes, signed in to the simulated
/// service, launched on a store that a run has filled and that was damaged afterwards: the profile table
/// lost a column that every read of a profile names.
class DamagedStore : public test::SandboxScreenTest
{
protected:
    void SetUp() override
    {
        SandboxScreenTest::SetUp();
        registerAppScenes(storyboard);

        QJsonArray menu;
        for (const AppFeature &feature : AppFeature::allCases()) {
            if (feature.hasScreen()) {
                menu.append(feature.rawValue());
                features.append(feature);
            }
        }
        remote->setValue(QStringLiteral("remoteConfigAppVersion"), QStringLiteral("99"));
        remote->setValue(QStringLiteral("menu"),
                         QString::fromUtf8(QJsonDocument(menu).toJson(QJsonDocument::Compact)));
        configuration->fetchAndActivate([](platform::OptionalError) {});
        ShellConfig::setConfiguration(configuration);

        ShellHooks hooks = ShellHooks::shared();
        hooks.currentAppPlatform = [] {
            return Platform::twitter;
        };
        hooks.tabBar = std::make_shared<CurrentTabBarHost>();
        previousHooks = ShellHooks::install(std::move(hooks));
        test::quietUserFlow();
        DeepLinkManager::shared().clear();
    }

    void TearDown() override
    {
        tabBar.reset();
        SandboxScreenTest::TearDown();
        UserFlowManager::shared().setDependencies({});
        DeepLinkManager::shared().clear();
        ShellHooks::install(previousHooks);
        ShellConfig::setConfiguration(nullptr);
    }

    /// A run's own profile row, then the damage, then a launch on the same data folder.
    void damageTheStoreOfARun()
    {
        write([this](StoreContext &context) {
            Profile own = Profile::findOrCreateEntityInContext(context, me);
            own.name = QStringLiteral("Demo");
            own.followerCount = 1200;
            own.followingCount = 80;
            own.save(context);
        });
        write([](StoreContext &context) {
            context.execute("ALTER TABLE profile RENAME COLUMN follower_count TO follower_total");
        });
        DatabaseHelper::cleanUp();
        ASSERT_FALSE(DatabaseHelper::setupStore(test::testHome() + QStringLiteral("/Velmorant.sqlite")));
    }

    /// Launches on the damaged store and visits every tab in turn: each alerts the store's error once and
    /// leaves no spinner turning, under its alert and once the alert has been closed.
    void visitEveryTab()
    {
        damageTheStoreOfARun();
        tabBar = std::dynamic_pointer_cast<TabBarController>(
            storyboard->instantiate(QStringLiteral("TabBarController")));
        ASSERT_TRUE(tabBar);
        window->setRootViewController(tabBar);
        window->makeKeyAndVisible();
        ASSERT_GE(features.size(), 6) << "followers, following, dashboard, top tweets, best time, word cloud";
        ASSERT_EQ(tabBar->features(), features);

        for (int index = 0; index < features.size(); ++index) {
            SCOPED_TRACE(features.at(index).rawValue().toStdString());
            analytics.usage().clear();
            if (index > 0) {
                ASSERT_TRUE(uik::drive::tapTab(*tabBar, index));
            }
            runFor(30s);

            const QList<test::AnalyticsCall> alerts
                = analytics.usage().eventsNamed(QStringLiteral("v_error"));
            ASSERT_EQ(alerts.size(), 1) << "one alert";
            EXPECT_EQ(alerts.front().parameters.value(QStringLiteral("Code")), AppErrorCode::database)
                << "the store's error";
            EXPECT_EQ(analytics.usage().eventsNamed(QStringLiteral("e_error")).size(), 1) << "reported once";
            EXPECT_TRUE(anAlertIsOnDisplay());
            EXPECT_EQ(turningSpinners().join(' ').toStdString(), "") << "under the alert";

            closeTheAlert();
            runFor(30s);
            EXPECT_FALSE(anAlertIsOnDisplay());
            EXPECT_EQ(analytics.usage().eventsNamed(QStringLiteral("v_error")).size(), 1)
                << "no second alert";
            EXPECT_EQ(turningSpinners().join(' ').toStdString(), "") << "once the alert has gone";
        }
    }

    /// Lets the store's work and the clock's run for the span of virtual time.
    void runFor(std::chrono::milliseconds span)
    {
        for (auto passed = 0ms; passed < span; passed += 100ms) {
            DatabaseHelper::store()->waitUntilIdle();
            clock->runPending();
            clock->advance(100ms);
        }
    }

    /// Closes the error alert on display by its button, the older or the newer.
    void closeTheAlert()
    {
        if (auto older = alert()) {
            ASSERT_TRUE(uik::drive::tap(*older->alertButton()));
        } else {
            auto newer = std::dynamic_pointer_cast<AlertViewControllerSwift>(
                PopupPresenter::shared().displayedContent());
            ASSERT_TRUE(newer) << "no alert on display";
            ASSERT_TRUE(uik::drive::tap(*newer->button()));
        }
        runFor(2s);
    }

    bool anAlertIsOnDisplay() const
    {
        return alert()
            || std::dynamic_pointer_cast<AlertViewControllerSwift>(
                   PopupPresenter::shared().displayedContent());
    }

    std::shared_ptr<test::FakeRemoteConfigService> remote = std::make_shared<test::FakeRemoteConfigService>();
    std::shared_ptr<RemoteConfiguration> configuration
        = std::make_shared<RemoteConfiguration>(remote, QStringLiteral("1.0.0"));
    QList<AppFeature> features;
    std::shared_ptr<TabBarController> tabBar;
    ShellHooks previousHooks;
};

TEST_F(DamagedStore, EveryTabOnThePhoneAlertsTheStoresErrorOnceAndLeavesNoSpinnerTurning)
{
    visitEveryTab();
}

TEST_F(DamagedStore, EveryTabOnTheTabletAlertsTheStoresErrorOnceAndLeavesNoSpinnerTurning)
{
    uik::UIDevice::setProfile(uik::DeviceProfile::pad());
    window = std::make_unique<uik::UIWindow>();
    visitEveryTab();
}

} // namespace
