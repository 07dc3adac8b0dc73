#pragma once

#include "core/config/app_config_swift.h"
#include "core/config/remote_configuration.h"
#include "platform/qtuikit/ui_navigation_controller.h"
#include "sharing/wordcloud/word_cloud.h"
#include "sharing/wordcloud_screen/word_cloud_view_controller.h"
#include "shell/deeplinks/deep_link_manager.h"
#include "shell/flow/user_flow_manager.h"
#include "shell/quiet_user_flow.h"
#include "shell/shell_fixture.h"
#include "social/rankings/fan_manager.h"
#include "theme_test_support.h"
#include "ui_kit/dialogs/loading_view_controller.h"
#include "ui_kit/tips/tip_manager.h"

#include <QSet>
#include <functional>
#include <memory>

namespace velmorant::test {

/// Ranked fans named "fan1", "fan2", ... in rank order; the positions in `unnamed` (0-based) have no user
/// name.
inline QList<RankedFan> rankedFans(int count, const QSet<int> &unnamed = {})
{
    QList<RankedFan> fans;
    for (int i = 0; i < count; ++i) {
        RankedFan fan;
        fan.profile.profileID = QString::number(1000 + i);
        if (!unnamed.contains(i))
            fan.profile.username = QStringLiteral("fan%1").arg(i + 1);
        fans.append(fan);
    }
    return fans;
}

/// The fan manager as the screen sees it: signed in, no platform change, and fans that arrive when the test
/// answers (or at once, with `autoAnswer`).
class FakeFanManager final : public FanManager
{
public:
    struct Load
    {
        int visibleCount = 0;
        FanManager::FansCompletion completion;
    };

    void setPlatform(qint32) override { }
    void checkLoginWithCompletionHandler(LoginCompletion completion) override
    {
        completion(false, std::nullopt);
    }
    std::optional<QString> loggedInUserID() const override { return std::nullopt; }

    WordCloudViewController::FanLoader loader()
    {
        return [this](const Profile &, int visibleCount, FanManager::FansCompletion completion) {
            loads.append({visibleCount, completion});
            if (autoAnswer)
                completion(autoAnswer->fans, autoAnswer->total, std::nullopt);
        };
    }
    /// Answers the last load.
    void answer(QList<RankedFan> fans, qint32 total, platform::OptionalError error = std::nullopt)
    {
        ASSERT_FALSE(loads.isEmpty());
        loads.last().completion(std::move(fans), total, std::move(error));
    }

    struct Answer
    {
        QList<RankedFan> fans;
        qint32 total = 0;
    };
    std::optional<Answer> autoAnswer;
    QList<Load> loads;
};

/// The word-cloud screen on the shell's set-up, with its own configuration (five strip items: a custom
/// group "Promo" of two items, one with hashtags of its own, then the three standard items), the themes on
/// the test's clock, a fake fan manager, deep links and milestones under the test's control.
class WordCloudScreenTest : public ShellTest
{
protected:
    WordCloudScreenTest()
        : configuration(std::make_shared<RemoteConfiguration>(service, QStringLiteral("1.0.0")))
        , config(configuration)
    {
        installCatalogueHooks(ShellHooks::shared());
        config.setPreferredLanguages(QStringList {QStringLiteral("en")});
        service->set(QStringLiteral("remoteConfigAppVersion"), QStringLiteral("99"));
        service->set(QStringLiteral("isShareableContentAutomatic"), QStringLiteral("false"));
        service->set(QStringLiteral("customWordCloud"),
                     QStringLiteral(R"({"name":"Promo","title":"Promo fans",
            "hashtags":["#promo"],"items":[{"preset":"heart","name":"promoHeart","hashtags":["#love","#fans"]},
            {"preset":"cloud","name":"promoCloud"}]})"));
        service->set(QStringLiteral("standardWordCloud"), QStringLiteral(R"({"preset":"standard"})"));
        configuration->fetchAndActivate([](platform::OptionalError) {});
        WordCloud::clearLayoutCache();
        DeepLinkManager::shared().clear();
        test::quietUserFlow(
            [this](const UserFlowManager::Node &node) { milestones.append(node.rawValue()); });
    }
    ~WordCloudScreenTest() override
    {
        TipManager::hideAllTips();
        DeepLinkManager::shared().clear();
        UserFlowManager::shared().setDependencies({});
        WordCloud::clearLayoutCache();
    }

    ThemeContext themeContext() const
    {
        ThemeContext context;
        context.clock = &const_cast<ScopedVirtualClock &>(clock).clock();
        context.timeZone = QTimeZone("UTC");
        context.config = &config;
        return context;
    }

    /// A screen of the word-cloud feature on the fakes, not yet on view.
    std::shared_ptr<WordCloudViewController> makeScreen()
    {
        auto screen = std::make_shared<WordCloudViewController>();
        prepare(*screen);
        return screen;
    }
    void prepare(WordCloudViewController &screen)
    {
        screen.setConfiguration(&config);
        screen.setThemeContext(themeContext());
        screen.setTopElementManager(manager);
        screen.setFanLoader(manager->loader());
        screen.setFeature(QStringLiteral("WordCloud"));
    }
    /// Shows the screen in a navigation controller in the window and lets what is due run.
    void showScreen(const std::shared_ptr<WordCloudViewController> &screen)
    {
        show(platform::uik::UINavigationController::withRoot(screen));
        clock->settle();
    }
    /// A screen on view with `count` named fans, its content shown.
    std::shared_ptr<WordCloudViewController> shownScreen(int count = 64)
    {
        manager->autoAnswer = FakeFanManager::Answer {rankedFans(count), count};
        auto screen = makeScreen();
        showScreen(screen);
        return screen;
    }

    bool overlayOnScreen() const
    {
        auto root = window->rootViewController();
        return root && std::dynamic_pointer_cast<LoadingViewController>(root->presentedViewController());
    }
    QList<AnalyticsCall> events(const QString &name) { return analytics.usage().eventsNamed(name); }
    static std::optional<int> selectedItem(WordCloudViewController &screen)
    {
        const auto selected = screen.variantCollectionView()->indexPathsForSelectedItems();
        if (selected.empty())
            return std::nullopt;
        return int(selected.front().row);
    }

    std::shared_ptr<ThemeRemoteConfig> service = std::make_shared<ThemeRemoteConfig>();
    std::shared_ptr<RemoteConfiguration> configuration;
    AppConfigSwift config;
    std::shared_ptr<FakeFanManager> manager = std::make_shared<FakeFanManager>();
    QStringList milestones;
};

} // namespace velmorant::test
