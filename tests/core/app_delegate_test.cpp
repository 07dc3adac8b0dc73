/*
 * Tests how the app delegate passes application events on to its receivers, driven through the
 * platform Application. Each fake receiver appends one line to a shared CallLog, so the expected
 * lists check both which receivers were called and in what order. A virtual clock holds work the
 * delegate defers until runPending, which separates synchronous calls from later ones. A last test
 * runs the default receivers with a real window to check where an event logged before the first
 * frame lands among the launch events.
 */
#include "app_fakes.h"
#include "core/app/app_delegate.h"
#include "core/statistics/statistics_helper.h"
#include "core/statistics/statistics_helper_swift.h"
#include "platform/app/first_frame.h"
#include "platform/settings/user_defaults.h"
#include "support/fake_url_scheme_probe.h"
#include "support/http_test_server.h"
#include "support/recording_analytics.h"
#include "support/virtual_scheduler.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <thread>

using namespace velmorant;
using platform::Application;
using test::CallLog;

namespace {

// Twitter fake whose answer to an opened URL comes from claims, so a test picks whether the URL
// stops here.
class RecordingTwitter final : public TwitterLifecycleReceiver
{
public:
    explicit RecordingTwitter(CallLog &log)
        : m_log(log)
    {
    }
    void applicationDidFinishLaunching() override { m_log.add(QStringLiteral("twitter.launch")); }
    bool applicationOpenURLOptions(Application &, const QUrl &url, const QVariantMap &) override
    {
        m_log.add(QStringLiteral("twitter.open ") + url.toString());
        return claims;
    }
    void applicationWillEnterForeground() override { m_log.add(QStringLiteral("twitter.foreground")); }

    // Unclaimed by default, so an opened URL goes on to the deep links.
    bool claims = false;

private:
    CallLog &m_log;
};

class RecordingStatistics final : public StatisticsLifecycleReceiver
{
public:
    explicit RecordingStatistics(CallLog &log)
        : m_log(log)
    {
    }
    void applicationDidFinishLaunchingWithOptions(const QVariantMap &options) override
    {
        // Only the option keys are logged, joined with commas, so one option logs just its key.
        m_log.add(QStringLiteral("statistics.launch ") + QStringList(options.keys()).join(u','));
    }
    void applicationWillEnterForeground() override { m_log.add(QStringLiteral("statistics.foreground")); }
    void applicationDidEnterBackground() override { m_log.add(QStringLiteral("statistics.background")); }

private:
    CallLog &m_log;
};

class RecordingAppearance final : public AppearanceReceiver
{
public:
    explicit RecordingAppearance(CallLog &log)
        : m_log(log)
    {
    }
    void applicationDidFinishLaunching() override { m_log.add(QStringLiteral("appearance.launch")); }

private:
    CallLog &m_log;
};

class RecordingScreenTracker final : public ScreenTrackerReceiver
{
public:
    explicit RecordingScreenTracker(CallLog &log)
        : m_log(log)
    {
    }
    void applicationWillEnterForeground() override { m_log.add(QStringLiteral("tracker.foreground")); }
    void applicationDidEnterBackground() override { m_log.add(QStringLiteral("tracker.background")); }

private:
    CallLog &m_log;
};

class RecordingAppLife final : public AppLifeReceiver
{
public:
    explicit RecordingAppLife(CallLog &log)
        : m_log(log)
    {
    }
    void applicationDidEnterBackground() override { m_log.add(QStringLiteral("appLife.background")); }
    void applicationDidReceiveRemoteNotificationWithUserInfo(const QVariantMap &payload) override
    {
        // Logs just the notificationId, so a payload without one logs an empty id.
        m_log.add(QStringLiteral("appLife.push ")
                  + payload.value(QStringLiteral("notificationId")).toString());
    }
    void performActionForApplicationShortcut(const platform::ShortcutItem &item) override
    {
        m_log.add(QStringLiteral("appLife.shortcut ") + item.type);
    }

private:
    CallLog &m_log;
};

// The delegate with a recording fake for every receiver, driven through the application as the host drives
// it.
class AppDelegateTest : public ::testing::Test
{
protected:
    // Twitter and the deep links are fixture members so that tests can change their answers; the
    // other fakes are only reachable through the log.
    AppDelegateTest()
    {
        AppDelegate::Receivers receivers;
        receivers.configureBackend = [this] {
            log.add(QStringLiteral("backend.configure"));
        };
        receivers.twitter = twitter;
        receivers.statistics = std::make_shared<RecordingStatistics>(log);
        receivers.appearance = std::make_shared<RecordingAppearance>(log);
        receivers.deepLinks = deepLinks;
        receivers.screenTracker = std::make_shared<RecordingScreenTracker>(log);
        receivers.appLife = std::make_shared<RecordingAppLife>(log);
        delegate = std::make_shared<AppDelegate>(std::move(receivers));
        // The application holds the delegate from here on and drives it as the host would.
        application.setDelegate(delegate);
    }

    // Finishes launching, runs whatever the launch deferred, and empties the log, so each test
    // sees only its own calls.
    void launch()
    {
        application.finishLaunching({});
        clock->runPending();
        log.clear();
    }

    // Members are initialised in declaration order: the log comes before the fakes that keep a
    // reference to it.
    test::ScopedVirtualClock clock;
    CallLog log;
    std::shared_ptr<RecordingTwitter> twitter = std::make_shared<RecordingTwitter>(log);
    std::shared_ptr<test::RecordingDeepLinks> deepLinks = std::make_shared<test::RecordingDeepLinks>(log);
    std::shared_ptr<AppDelegate> delegate;
    // Declared last, so it is destroyed first, before the delegate and the receivers it reaches.
    Application application;
};

} // namespace

TEST_F(AppDelegateTest, LaunchConfiguresTheBackendFirstAndAlwaysAnswersYes)
{
    // One launch option is enough to check that statistics gets the options passed in.
    const QVariantMap options {{platform::LaunchOptionsUrlKey, QStringLiteral("doviridadi://followers")}};
    EXPECT_TRUE(application.finishLaunching(options));
    EXPECT_EQ(log.calls(),
              (QStringList {"backend.configure", "twitter.launch",
                            "statistics.launch " + platform::LaunchOptionsUrlKey, "appearance.launch"}));
}

TEST_F(AppDelegateTest, OpenedUrlGoesToTheTwitterClientFirstAndOtherwiseToTheDeepLinks)
{
    launch();
    struct Case
    {
        bool twitterClaims;
        bool deepLinksAnswer;
        bool expected;
        QStringList calls;
    };
    const QString url = QStringLiteral("doviridadi://followers");
    // When Twitter claims the URL, the deep links are never asked; otherwise the answer is the
    // deep links' own.
    const Case cases[] = {
        {true, false, true, {"twitter.open " + url}},
        {false, true, true, {"twitter.open " + url, "deepLinks.open " + url}},
        {false, false, false, {"twitter.open " + url, "deepLinks.open " + url}},
    };
    for (const Case &c : cases) {
        twitter->claims = c.twitterClaims;
        deepLinks->answer = c.deepLinksAnswer;
        log.clear();
        EXPECT_EQ(application.handleOpenUrl(url), c.expected) << c.twitterClaims << c.deepLinksAnswer;
        EXPECT_EQ(log.calls(), c.calls);
    }
}

TEST_F(AppDelegateTest, WithoutATwitterClientConnectedEveryUrlGoesToTheDeepLinks)
{
    // Only the deep links are set, so the delegate must cope with no Twitter receiver.
    AppDelegate::Receivers receivers;
    receivers.deepLinks = deepLinks;
    application.setDelegate(std::make_shared<AppDelegate>(std::move(receivers)));
    deepLinks->answer = false;
    // The URL has no "//", and it still goes on to the deep links as it is.
    EXPECT_FALSE(application.handleOpenUrl(QStringLiteral("doviridadi:followers")));
    EXPECT_EQ(log.calls(), QStringList {"deepLinks.open doviridadi:followers"});
}

TEST_F(AppDelegateTest, TheScreenTrackerHearsOfTheForegroundOnlyOnALaterTurn)
{
    launch();
    application.changeState(Application::State::background);
    log.clear();

    // Statistics and Twitter hear of the foreground at once; the tracker line appears only after
    // the clock runs.
    application.changeState(Application::State::active);
    EXPECT_EQ(log.calls(), (QStringList {"statistics.foreground", "twitter.foreground"}));
    clock->runPending();
    EXPECT_EQ(log.calls(),
              (QStringList {"statistics.foreground", "twitter.foreground", "tracker.foreground"}));
}

TEST_F(AppDelegateTest, BackgroundReachesStatisticsThenTheAppLifeManagerThenTheScreenTracker)
{
    launch();
    application.changeState(Application::State::background);
    // The background notices are all checked after the clock runs, in the order statistics, app
    // life, screen tracker.
    clock->runPending();
    EXPECT_EQ(log.calls(),
              (QStringList {"statistics.background", "appLife.background", "tracker.background"}));
}

TEST_F(AppDelegateTest, PushIsCompletedWithNewDataAfterBothReceiversSawIt)
{
    launch();
    std::optional<platform::BackgroundFetchResult> result;
    application.handleRemoteNotification(
        {{QStringLiteral("notificationId"), QStringLiteral("n7")},
         {QStringLiteral("deepLink"), QStringLiteral("doviridadi://dashboard")}},
        [&](platform::BackgroundFetchResult r) {
            log.add(QStringLiteral("completion"));
            result = r;
        });
    // The completion runs after both receivers have seen the payload, and reports new data.
    EXPECT_EQ(log.calls(),
              (QStringList {"appLife.push n7", "deepLinks.push doviridadi://dashboard", "completion"}));
    EXPECT_EQ(result, platform::BackgroundFetchResult::newData);

    log.clear();
    result.reset();
    // A payload with neither key still completes with new data.
    application.handleRemoteNotification({{QStringLiteral("unrelated"), 1}},
                                         [&](platform::BackgroundFetchResult r) { result = r; });
    EXPECT_EQ(result, platform::BackgroundFetchResult::newData);
}

TEST_F(AppDelegateTest, QuickActionIsAlwaysCompletedAsHandled)
{
    launch();
    // A type nobody knows is also passed to the app life receiver and completed as handled.
    for (const QString &type : {QStringLiteral("ZodIzevod"), QStringLiteral("Unknown")}) {
        log.clear();
        std::optional<bool> handled;
        application.handleShortcutItem({type, type, {}}, [&](bool h) { handled = h; });
        EXPECT_EQ(log.calls(), QStringList {"appLife.shortcut " + type});
        EXPECT_EQ(handled, true);
    }
}

TEST_F(AppDelegateTest, BecomingActiveAndTerminatingHaveNoEffect)
{
    launch();
    application.changeState(Application::State::inactive);
    application.changeState(Application::State::active);
    application.handleTermination();
    clock->runPending();
    // On failure the message shows every unexpected call, joined by bars.
    EXPECT_TRUE(log.calls().isEmpty()) << log.calls().join(u'|').toStdString();
}

// An event logged from another thread before the window is painted must come after "App Launches"
// and carry the new session number.
TEST(AppLaunchStatisticsTest, AnEventLoggedBeforeTheFirstFrameComesAfterAppLaunchesInTheNewSession)
{
    test::ScopedVirtualClock clock;
    test::ScopedRecordingAnalytics analytics;
    test::ScopedFakeUrlSchemeProbe probe;
    platform::UserDefaults::resetStandardForTesting();
    StatisticsHelper::resetSharedInstanceForTesting();
    StatisticsHelperSwift::resetSharedInstanceForTesting();
    // The previous launch ran session 4.
    platform::UserDefaults::standard().set(
        QStringLiteral("statistics.statistics.events.a_sessionStart.times_number"), 4);

    struct FrameExpected
    {
        // Declares that a first frame is awaited, so logs wait for the paint; the destructor
        // resets this even when an assertion ends the test early.
        FrameExpected() { platform::FirstFrame::expect(); }
        ~FrameExpected() { platform::FirstFrame::resetForTesting(); }
    } frameExpected;
    QWidget window;
    window.resize(60, 40);
    platform::FirstFrame::watch(&window);
    AppDelegate::Receivers receivers = AppDelegate::Receivers::coreDefaults();
    // No backend configuration in this test.
    receivers.configureBackend = nullptr;
    Application application;
    application.setDelegate(std::make_shared<AppDelegate>(std::move(receivers)));
    application.finishLaunching({});

    // The start-up routine logs from its own thread while the window is still being made.
    std::thread([] { StatisticsHelper::logActionEvent(QStringLiteral("installedApps")); }).join();
    window.show();
    const auto names = [&] {
        QStringList named;
        for (const test::AnalyticsCall &call : analytics.usage().calls())
            if (call.kind == test::AnalyticsCall::Kind::event)
                named.append(call.name);
        return named;
    };
    // Pumps events until both names are recorded; the test stops here if they never are.
    ASSERT_TRUE(test::processEventsUntil([&] {
        return names().contains(QStringLiteral("App Launches"))
            && names().contains(QStringLiteral("a_installedApps"));
    }));

    // "App Launches" comes first even though the other event was logged before the window was
    // shown.
    EXPECT_EQ(names().first(), QStringLiteral("App Launches"));
    const auto sessionOf = [&](const QString &name) {
        return analytics.usage().eventsNamed(name).first().parameters.value(QStringLiteral("Session"));
    };
    // 4 stored plus 1 for this launch gives 5 for both events.
    EXPECT_EQ(sessionOf(QStringLiteral("App Launches")), 5);
    EXPECT_EQ(sessionOf(QStringLiteral("a_installedApps")), 5);
    // Resets the shared statistics and settings so that later tests start clean.
    StatisticsHelper::resetSharedInstanceForTesting();
    platform::UserDefaults::resetStandardForTesting();
}
