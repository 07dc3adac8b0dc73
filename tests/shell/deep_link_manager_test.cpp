/*
 * Tests DeepLinkManager, the shared holder of a pending deep link and of a queue of lower-case
 * path components that screens take one at a time. The fixture clears the shared manager before
 * and after each test. The cases cover which opened URLs and push payloads replace the pending
 * link, how screens take or add components, that an app shortcut leaves its second step queued,
 * and how holds keep new links waiting until the last hold is released.
 */
#include "core/app/app_life_manager.h"
#include "core/app_fakes.h"
#include "core/config/remote_configuration.h"
#include "core/statistics/statistics_helper.h"
#include "core/statistics/statistics_helper_swift.h"
#include "platform/settings/user_defaults.h"
#include "shell/deeplinks/deep_link_manager.h"
#include "shell/deeplinks/deep_link_receiver.h"
#include "support/recording_analytics.h"
#include "support/virtual_scheduler.h"

#include <gtest/gtest.h>

using namespace velmorant;

namespace {

class DeepLinkManagerTest : public ::testing::Test
{
protected:
    // The manager is a shared instance, so it is cleared on both ends to keep links from carrying
    // over between tests.
    DeepLinkManagerTest() { DeepLinkManager::shared().clear(); }
    ~DeepLinkManagerTest() override { DeepLinkManager::shared().clear(); }

    DeepLinkManager &links = DeepLinkManager::shared();
    platform::Application application;
};

} // namespace

TEST_F(DeepLinkManagerTest, OpenedUrlsOfTheAppsSchemeWithAKnownHeadBecomeTheQueue)
{
    struct Case
    {
        QString url;
        bool accepted;
        QStringList queue;
    };
    // Scheme and head are matched in any case, and components are lower-cased and percent-decoded,
    // so a%2Fb gives a/b. Empty components are dropped: dashboard//x gives two entries, and
    // dashboard/%2F gives only dashboard. hashtags and unknown are rejected heads, and
    // doviridadi:followers has no host.
    const Case cases[] = {
        {"doviridadi://Followers/A/B", true, {"followers", "a", "b"}},
        {"DOVIRIDADI://WordCloud/", true, {"wordcloud"}},
        {"doviridadi://promotedApp/5830416279", true, {"promotedapp", "5830416279"}},
        {"doviridadi://wordcloud/a%2Fb/C", true, {"wordcloud", "a/b", "c"}},
        {"doviridadi://dashboard//x", true, {"dashboard", "x"}},
        {"doviridadi://dashboard/%2F", true, {"dashboard"}},
        {"https://x/followers", false, {}},
        {"twitterkit-abc://callback", false, {}},
        {"doviridadi://hashtags/x", false, {}},
        {"doviridadi://unknown", false, {}},
        {"doviridadi:followers", false, {}},
    };
    for (const Case &c : cases) {
        links.clear();
        // A pending link is opened first, so a rejected URL can be seen to leave it untouched.
        links.open(QUrl(QStringLiteral("doviridadi://dashboard/pending")));
        const QUrl url(c.url, QUrl::StrictMode);
        EXPECT_EQ(DeepLinkManager::applicationOpenOptions(application, url, {}), c.accepted)
            << c.url.toStdString();
        // A rejected URL leaves the pending queue as it was.
        const QStringList expected = c.accepted ? c.queue : QStringList {"dashboard", "pending"};
        EXPECT_EQ(links.pathComponents(), expected) << c.url.toStdString();
    }
}

TEST_F(DeepLinkManagerTest, PushPayloadsTakeTheLinkUnderDeepLinkFirst)
{
    using Payload = QVariantMap;
    struct Case
    {
        const char *name;
        Payload payload;
        QStringList queue;
    };
    const QStringList pending {"dashboard", "pending"};
    // deepLink wins over deeplink. A number under deepLink leaves the pending link as it was
    // instead of falling back to deeplink, a string that is no URL empties the queue, and another
    // scheme or an unknown head leaves the pending link.
    const Case cases[] = {
        {"both keys",
         {{"deepLink", "doviridadi://followers"}, {"deeplink", "doviridadi://following"}},
         {"followers"}},
        {"lower-case key", {{"deeplink", "doviridadi://following/x"}}, {"following", "x"}},
        {"number under deepLink", {{"deepLink", 7}, {"deeplink", "doviridadi://following"}}, pending},
        {"no link", {{"notificationId", "n1"}}, pending},
        {"not a url", {{"deepLink", "doviridadi://a b"}}, {}},
        {"another scheme", {{"deepLink", "https://x/followers"}}, pending},
        {"unknown head", {{"deepLink", "doviridadi://scanner"}}, pending},
    };
    for (const Case &c : cases) {
        links.clear();
        links.open(QUrl(QStringLiteral("doviridadi://dashboard/pending")));
        DeepLinkManager::applicationDidReceiveRemoteNotification(application, c.payload);
        EXPECT_EQ(links.pathComponents(), c.queue) << c.name;
        // url() holds a value exactly when the queue is non-empty.
        EXPECT_EQ(links.url().has_value(), !c.queue.isEmpty()) << c.name;
    }
}

TEST_F(DeepLinkManagerTest, ScreensTakeOnlyTheComponentsTheyUnderstand)
{
    ASSERT_TRUE(links.open(QUrl(QStringLiteral("doviridadi://wordcloud/collage"))));
    // Only the head of the queue is compared, so neither list matches while wordcloud is first,
    // and a miss takes nothing.
    EXPECT_EQ(links.getNextPathComponentWithAllowedElements({"photo", "video"}), std::nullopt);
    EXPECT_EQ(links.getNextPathComponentWithAllowedElements({"Collage"}), std::nullopt);
    EXPECT_EQ(links.pathComponents(), (QStringList {"wordcloud", "collage"}));

    EXPECT_EQ(links.getNextPathComponent(), QStringLiteral("wordcloud"));
    // Added components are lower-cased and go after those still queued.
    links.addPathComponents({"Photo", "VIDEO"});
    EXPECT_EQ(links.pathComponents(), (QStringList {"collage", "photo", "video"}));
    EXPECT_EQ(links.getNextPathComponentWithAllowedElements({"collage"}), QStringLiteral("collage"));
    EXPECT_EQ(links.getNextPathComponent(), QStringLiteral("photo"));
    // The URL stays while components remain in the queue.
    EXPECT_TRUE(links.url().has_value());
    // parseURL rebuilds the queue from the pending URL.
    links.parseURL(); // the queue anew from the pending link
    EXPECT_EQ(links.pathComponents(), (QStringList {"wordcloud", "collage"}));
    links.getNextPathComponent();
    links.getNextPathComponent();
    links.addPathComponents({"video"});
    EXPECT_EQ(links.getNextPathComponent(), QStringLiteral("video"));
    // Taking the last component clears the URL as well.
    EXPECT_FALSE(links.url().has_value());
    // An empty queue gives nullopt.
    EXPECT_EQ(links.getNextPathComponent(), std::nullopt);
}

TEST_F(DeepLinkManagerTest, TheFanMatrixQuickActionLeavesItsSecondStepQueued)
{
    // Shared statistics helpers and user defaults are reset, so the shortcut runs against fresh
    // stored state; the defaults are reset again at the end.
    StatisticsHelper::resetSharedInstanceForTesting();
    StatisticsHelperSwift::resetSharedInstanceForTesting();
    platform::UserDefaults::resetStandardForTesting();
    test::ScopedRecordingAnalytics analytics;
    auto service = std::make_shared<test::FakeRemoteConfigService>();
    auto configuration = std::make_shared<RemoteConfiguration>(service, QStringLiteral("1.0.0"));
    // Both remote values are set before fetchAndActivate, so the configuration holds them when the
    // shortcut is handled.
    service->setValue(QStringLiteral("remoteConfigAppVersion"), QStringLiteral("99"));
    service->setValue(QStringLiteral("isCustomZodIzevodDefault"), QStringLiteral("true"));
    configuration->fetchAndActivate([](platform::OptionalError) {});

    AppLifeManager::Dependencies dependencies;
    dependencies.configuration = configuration;
    // SharedDeepLinkReceiver routes links to the shared manager, which is why the shortcut's
    // result shows up in links.
    dependencies.deepLinks = std::make_shared<SharedDeepLinkReceiver>();
    AppLifeManager manager(std::move(dependencies));
    manager.performActionForApplicationShortcut({QStringLiteral("ZodIzevod"), {}, {}});
    // The second component stays queued for the next screen to take.
    EXPECT_EQ(links.pathComponents(), (QStringList {"velmorant", "customfanmatrix"}));
    platform::UserDefaults::resetStandardForTesting();
}

// Links that come while arrivals are held wait out of the queue, the newest replacing the others, until the
// last hold has gone; a payload that is no URL drops the waiting one as it drops a pending one.
TEST_F(DeepLinkManagerTest, HeldArrivalsWaitForTheLastHoldAndTheNewestOpens)
{
    int arrivals = 0;
    // The observer counts each arrival; the open just below, made with no hold, counts as the
    // first.
    links.setLinkArrivedObserver([&arrivals] { ++arrivals; });
    links.open(QUrl(QStringLiteral("doviridadi://followers/x")));
    // Each hold is a shared_ptr, and resetting it lifts that hold.
    std::shared_ptr<void> first = links.holdArrivals();
    std::shared_ptr<void> second = links.holdArrivals();
    // While held, a known link is still accepted and an unknown head is still rejected.
    EXPECT_TRUE(links.open(QUrl(QStringLiteral("doviridadi://dashboard"))));
    links.takeLinkFromPayload({{QStringLiteral("deepLink"), QStringLiteral("doviridadi://WordCloud/a")}});
    EXPECT_FALSE(links.open(QUrl(QStringLiteral("doviridadi://unknown"))));
    EXPECT_EQ(links.pathComponents(), (QStringList {"followers", "x"})) << "the pending link stays as it was";
    first.reset();
    EXPECT_EQ(arrivals, 1);
    second.reset();
    // Only the release of the second, last hold delivers a link, and the payload's link, the
    // newest, is the one queued.
    EXPECT_EQ(arrivals, 2);
    EXPECT_EQ(links.pathComponents(), (QStringList {"wordcloud", "a"}));

    std::shared_ptr<void> hold = links.holdArrivals();
    links.open(QUrl(QStringLiteral("doviridadi://dashboard")));
    links.takeLinkFromPayload({{QStringLiteral("deepLink"), QStringLiteral("http://[x")}});
    hold.reset();
    // After the bad payload, releasing the hold brings no arrival, and the earlier wordcloud queue
    // is gone as well.
    EXPECT_EQ(arrivals, 2);
    EXPECT_TRUE(links.pathComponents().isEmpty());
    // The observer is removed so the lambda, which captures a local variable, is not called after
    // the test.
    links.setLinkArrivedObserver({});
}
