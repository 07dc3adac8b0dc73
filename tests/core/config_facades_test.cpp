/*
 * Checks two configuration facades, AppConfig and AppConfigSwift, that share one
 * RemoteConfiguration. The fixture's serve sets the server's answer, with an optional status and
 * delay. launch builds a configuration for an app version over the test's backend directory, and
 * runToEnd drives an asynchronous call to completion and returns its error. The fetched
 * remoteConfigAppVersion decides default mode: when it is below the app version, lookups give
 * in-code defaults. The tests also cover JSON lookups, configVersion, fetch deadlines on a virtual
 * clock, the minimum fetch interval, throttling, server failures and certificate failures.
 */
#include "app_fakes.h"
#include "config_test_support.h"
#include "core/config/app_config.h"
#include "core/config/app_config_swift.h"
#include "core/errors/app_error.h"
#include "support/virtual_scheduler.h"

#include <QDir>
#include <QJsonArray>

using namespace velmorant;
using namespace velmorant::test;
using namespace std::chrono_literals;
using platform::RemoteConfigSource;

namespace {
// nullopt when there is no value at all; otherwise the value's text, which may itself be empty.
std::optional<QString> textOf(const std::optional<platform::RemoteConfigValue> &value)
{
    return value ? value->text() : std::nullopt;
}

const QString kMenuJson = QStringLiteral(R"(["Followers","Following","WordCloud","Dashboard"])");
} // namespace

using ConfigFacades = ConfigServerTest;

TEST_F(ConfigFacades, BeforeAnyFetchTheFacadesStartInOppositeModes)
{
    {
        // A fresh installation: both answer the defaults; 60, YES and the four-feature menu.
        auto configuration = launch("2.10");
        AppConfig older(configuration);
        AppConfigSwift newer(configuration);
        EXPECT_EQ(older.getObjectForKey("firstTimeoutPeriod")->numberValue(), 60);
        EXPECT_TRUE(older.getObjectForKey("showErrorDescription")->boolValue());
        EXPECT_EQ(older.getJSONObjectForKey("menu"), QJsonDocument::fromJson(kMenuJson.toUtf8()).array());
        EXPECT_EQ(newer.remoteParameterValue(AppConfigSwift::Parameter::publishMediaMaxTagCount).text(),
                  "10");

        // The fetched values persist in the backend directory, and the second launch below reads
        // them because the directory is not removed in between.
        serve({{"TOSVersion", "9.9"}, {"appLaunchMessageSubscribers", "[1]"}});
        ASSERT_EQ(runToEnd([&](auto done) { configuration->fetchAndActivate(done); }), std::nullopt);
    }
    // A later launch, before its own fetch: the older facade reads what the earlier launch fetched, the
    // newer one the in-code defaults where there are any.
    auto configuration = launch("2.10");
    AppConfig older(configuration);
    AppConfigSwift newer(configuration);
    // At launch the older facade is out of default mode and the newer one is in it.
    EXPECT_FALSE(older.useDefaultConfig());
    EXPECT_TRUE(newer.useDefaultConfig());
    EXPECT_EQ(textOf(older.getObjectForKey("TOSVersion")), "9.9");
    // In default mode the newer facade gives the in-code default, marked as such; a key with no
    // default falls through to the stored fetched text.
    EXPECT_EQ(newer.remoteParameterValue("TOSVersion").text(), "1.0.2");
    EXPECT_EQ(newer.remoteParameterValue("TOSVersion").source(), RemoteConfigSource::defaultValue);
    EXPECT_EQ(textOf(older.getObjectForKey("appLaunchMessageSubscribers")), "[1]");
    EXPECT_EQ(newer.remoteParameterValue(AppConfigSwift::Parameter::appLaunchMessageSubscribers).text(),
              "[1]");
}

TEST_F(ConfigFacades, TheFetchedRemoteAppVersionPutsBothFacadesInOneMode)
{
    struct Case
    {
        const char *appVersion;
        std::optional<QString> remoteAppVersion;
        bool olderMode;
        bool newerMode;
    };
    // With no remote version, both facades keep the modes they started in. An equal or empty
    // remote version puts neither in default mode. Remote "2.9" under app "2.10" puts both in it,
    // which shows that versions are compared per number rather than as text, since "2.9" sorts
    // above "2.10" as text. Remote "2.10" over app "2.9" does not.
    const Case cases[] = {
        {"2.10", std::nullopt, false, true}, // no remote version: both stay as they started
        {"2.10", "2.10", false, false},      {"2.10", "", false, false},
        {"2.10", "2.9", true, true},         {"2.9", "2.10", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("app %1, remote %2")
                         .arg(c.appVersion, c.remoteAppVersion.value_or("none"))
                         .toStdString());
        // Removing the backend directory makes each case a fresh installation with no values kept
        // from the one before.
        QDir(testHome() + "/backend").removeRecursively();
        QJsonObject values {{"TOSVersion", "9.9"}, {"appLaunchMessageSubscribers", "[1]"}};
        if (c.remoteAppVersion)
            values.insert("remoteConfigAppVersion", *c.remoteAppVersion);
        serve(values);
        auto configuration = launch(c.appVersion);
        AppConfig older(configuration);
        AppConfigSwift newer(configuration);
        // One fetch through the newer facade sets the mode of the older one as well, because both
        // read the same configuration.
        ASSERT_EQ(runToEnd([&](auto done) { newer.fetchAndActivate(done); }), std::nullopt);

        EXPECT_EQ(older.useDefaultConfig(), c.olderMode);
        EXPECT_EQ(newer.useDefaultConfig(), c.newerMode);
        // A key with a default: the default in default mode, else the fetched value.
        EXPECT_EQ(textOf(older.getObjectForKey("TOSVersion")), c.olderMode ? "1.0.2" : "9.9");
        EXPECT_EQ(newer.remoteParameterValue("TOSVersion").text(), c.newerMode ? "1.0.2" : "9.9");
        // A key without a default: nothing through the older facade in default mode, the fetched value
        // through the newer one always.
        EXPECT_EQ(textOf(older.getObjectForKey("appLaunchMessageSubscribers")),
                  c.olderMode ? std::nullopt : std::optional<QString>("[1]"));
        EXPECT_EQ(newer.remoteParameterValue("appLaunchMessageSubscribers").text(), "[1]");
    }
}

TEST_F(ConfigFacades, JsonLookupsFallBackToTheDefaultOnlyOutsideDefaultMode)
{
    const QJsonValue defaultMenu = QJsonDocument::fromJson(kMenuJson.toUtf8()).array();
    const QJsonValue fetchedWordCloud = QJsonObject {{"preset", "Custom"}};
    for (const bool defaultMode : {false, true}) {
        SCOPED_TRACE(defaultMode ? "default mode" : "fetched values");
        QDir(testHome() + "/backend").removeRecursively();
        // Remote version "1.0" under app "2.0" gives default mode, and "2.0" gives fetched mode.
        // The served menu has a trailing comma, so it is not valid JSON.
        serve({{"remoteConfigAppVersion", defaultMode ? "1.0" : "2.0"},
               {"menu", "[\"Followers\",]"},
               {"customWordCloud", R"({"preset":"Custom"})"},
               {"promotedApps", "[]"}});
        auto configuration = launch("2.0");
        AppConfig older(configuration);
        AppConfigSwift newer(configuration);
        ASSERT_EQ(runToEnd([&](auto done) { newer.fetchAndActivate(done); }), std::nullopt);

        // The fetched menu does not parse: outside default mode the default's JSON stands in. In default
        // mode the default itself is the value.
        EXPECT_EQ(older.getJSONObjectForKey("menu", true), defaultMenu);
        EXPECT_EQ(newer.remoteParameterJSON(AppConfigSwift::Parameter::menu), defaultMenu);
        // No default: the older facade has nothing in default mode, the newer one the fetched value.
        EXPECT_EQ(older.getJSONObjectForKey("customWordCloud"),
                  defaultMode ? std::nullopt : std::optional<QJsonValue>(fetchedWordCloud));
        EXPECT_EQ(newer.remoteParameterJSON(AppConfigSwift::Parameter::customWordCloud), fetchedWordCloud);
        // The default of promotedApps is the empty text, which is no JSON.
        EXPECT_EQ(older.getJSONObjectForKey("promotedApps"),
                  defaultMode ? std::nullopt : std::optional<QJsonValue>(QJsonArray()));
        // recurringWordCloud has no default and is not served, so it is empty in both modes.
        EXPECT_EQ(newer.remoteParameterJSON(AppConfigSwift::Parameter::recurringWordCloud), std::nullopt);
    }
}

TEST_F(ConfigFacades, ConfigVersionFollowsTheAppVersion)
{
    struct Case
    {
        std::optional<QString> remote;
        std::optional<QString> expected;
    };
    // Each case pairs the served configVersion with what configVersion() and the logger's "Config
    // version" parameter should become for app version 2.0.
    const Case cases[] = {
        {std::nullopt, "2.0"},   {"1.9", "2.0"},        {"2.0.3", "2.0.3"},
        {"2.1.0", std::nullopt}, {"2.0", std::nullopt}, {R"(2.0.3\nbeta)", "2.0.3\nbeta"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.remote.value_or("none").toStdString());
        QDir(testHome() + "/backend").removeRecursively();
        // A stale parameter from an earlier case shows whether the value is removed.
        logger->setEventCommonParameterObject("stale", "Config version");
        QJsonObject values;
        if (c.remote)
            values.insert("configVersion", *c.remote);
        serve(values);
        auto configuration = launch("2.0");
        AppConfigSwift newer(configuration);
        // No configVersion exists before the first fetch.
        EXPECT_EQ(newer.configVersion(), std::nullopt);
        ASSERT_EQ(runToEnd([&](auto done) { newer.fetchAndActivate(done); }), std::nullopt);

        EXPECT_EQ(newer.configVersion(), c.expected);
        const QVariantMap common = logger->commonParameters();
        EXPECT_EQ(common.value("Config version"), c.expected ? QVariant(*c.expected) : QVariant());
    }
}

TEST_F(ConfigFacades, TheFirstFetchWaitsFifteenSecondsAndLaterOnesFiveWhileLateAnswersStillApply)
{
    ScopedVirtualClock clock;
    struct Step
    {
        double period;
        bool firstTime;
    };
    for (const Step step : {Step {15.0, true}, Step {5.0, false}}) {
        SCOPED_TRACE(step.period);
        // Each launch starts the newer facade in default mode; the answer, level with the app, ends it.
        serve({{"remoteConfigAppVersion", "2.0"}}, 200, 500ms);
        auto configuration = launch("2.0");
        AppConfigSwift newer(configuration);
        const bool modeBefore = newer.useDefaultConfig();
        const int requestsBefore = fetchRequests();
        std::atomic<int> calls = 0;
        platform::OptionalError outcome;
        newer.fetchWithTimeout([&](platform::OptionalError error) {
            outcome = error;
            ++calls;
        });
        // Waiting until the request reaches the server makes the deadline count from a fetch that
        // has started.
        ASSERT_TRUE(processEventsUntil([&] { return fetchRequests() == requestsBefore + 1; }));

        // One millisecond before the period no completion has run; at the period it runs once with
        // no error. The first launch waits 15 s and later ones 5 s, and each timeout is logged
        // with these two values.
        clock->advance(platform::seconds(step.period) - 1ms);
        EXPECT_EQ(calls, 0);
        clock->advance(1ms);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(outcome, std::nullopt);
        ASSERT_FALSE(logger->events().isEmpty());
        EXPECT_EQ(logger->events().last().first, "e_remoteConfigFetchTimeout");
        EXPECT_EQ(logger->events().last().second,
                  (QVariantMap {{"First time", step.firstTime}, {"Period", step.period}}));
        EXPECT_EQ(newer.useDefaultConfig(), modeBefore) << "the answer came before the deadline";

        // The answer after the deadline still activates its values and sets the mode.
        ASSERT_TRUE(processEventsUntil([&] { return newer.useDefaultConfig() != modeBefore; }));
        // The late answer does not call the completion a second time.
        EXPECT_EQ(calls, 1);
        // The next fetch is past the minimum fetch interval.
        clock->advance(3601s);
    }
}

// A launch within the minimum fetch interval asks the source nothing and applies what the last fetch
// brought: its values, and with them the mode of both facades.
TEST_F(ConfigFacades, ALaunchWithinTheMinimumIntervalAppliesTheValuesFetchedBefore)
{
    serve({{"remoteConfigAppVersion", "2.0"}, {"TOSVersion", "9.9"}});
    {
        AppConfigSwift first(launch("2.0"));
        // The first launch fetches and stores remote version 2.0 and TOSVersion 9.9.
        ASSERT_EQ(runToEnd([&](auto done) { first.fetchWithTimeout(done); }), std::nullopt);
    }
    serve({{"remoteConfigAppVersion", "1.0"}, {"TOSVersion", "1.1"}});
    AppConfigSwift newer(launch("2.0"));
    ASSERT_TRUE(newer.useDefaultConfig()) << "as every launch starts";
    EXPECT_EQ(runToEnd([&](auto done) { newer.fetchWithTimeout(done); }), std::nullopt);
    // The second launch is within the interval, so the server, which now serves other values, sees
    // no new request; the stored values and the mode they imply apply instead.
    EXPECT_EQ(fetchRequests(), 1);
    EXPECT_FALSE(newer.useDefaultConfig());
    EXPECT_EQ(newer.remoteParameterValue("TOSVersion").text(), "9.9");
    EXPECT_TRUE(logger->errors().isEmpty());
}

TEST_F(ConfigFacades, AThrottledFetchSucceedsAndIsReported)
{
    auto throttling = std::make_shared<FakeRemoteConfigService>();
    // This fake service fails its fetches with the throttled error.
    throttling->failFetches({platform::RemoteConfigErrorDomain,
                             platform::RemoteConfigErrorThrottled,
                             QStringLiteral("throttled"),
                             {}});
    AppConfigSwift newer(std::make_shared<RemoteConfiguration>(throttling, QStringLiteral("2.0")));
    // A throttled fetch finishes without error after one attempt. It is logged once as a managed
    // error with source "splashScreen" and is followed by a request-limit event.
    EXPECT_EQ(runToEnd([&](auto done) { newer.fetchWithTimeout(done); }), std::nullopt);
    EXPECT_EQ(throttling->fetchCount(), 1);
    EXPECT_TRUE(newer.useDefaultConfig()) << "a throttled fetch changes no mode";
    ASSERT_EQ(logger->errors().size(), 1);
    const RecordingConfigLogger::LoggedError logged = logger->errors().first();
    EXPECT_EQ(logged.error.code, platform::RemoteConfigErrorThrottled);
    EXPECT_EQ(logged.source, "splashScreen");
    EXPECT_EQ(logged.notes, "Remote config request limit");
    EXPECT_TRUE(logged.isManaged);
    ASSERT_FALSE(logger->events().isEmpty());
    EXPECT_EQ(logger->events().last(), (QPair<QString, QVariantMap> {"e_remoteConfigRequestLimit", {}}));
}

TEST_F(ConfigFacades, AFailingSourceFailsWithTheNoConnectionError)
{
    // A server status of 500 surfaces as the app's no-connection error, and the defaults and
    // default mode stay in place.
    serve({{"TOSVersion", "9.9"}}, 500);
    auto configuration = launch("2.0");
    AppConfigSwift newer(configuration);
    const platform::OptionalError error = runToEnd([&](auto done) { newer.fetchWithTimeout(done); });
    ASSERT_TRUE(error);
    EXPECT_TRUE(isSameError(*error, makeError(AppErrorKind::noInternetConnection)));
    EXPECT_EQ(error->domain, "com.kelvor");
    EXPECT_EQ(error->code, -1009);
    EXPECT_EQ(newer.remoteParameterValue("TOSVersion").text(), "1.0.2");
    EXPECT_TRUE(newer.useDefaultConfig());
}

TEST_F(ConfigFacades, AnUntrustedCertificateTakesNoValues)
{
    // A TLS server whose certificate the client does not accept: the fetch fails and the older
    // facade still gives the in-code default.
    HttpTestServer tls(HttpTestServer::Transport::tls);
    tls.route("GET", "/config.json", HttpTestResponse::json(R"({"TOSVersion":"9.9"})"));
    auto tlsService = std::make_shared<platform::EmbeddedRemoteConfig>(testHome() + "/tls",
                                                                       tls.url("/config.json").toString());
    auto configuration = std::make_shared<RemoteConfiguration>(tlsService, "2.0");
    AppConfig older(configuration);
    const platform::OptionalError error = runToEnd([&](auto done) { configuration->fetchAndActivate(done); });
    EXPECT_TRUE(error);
    EXPECT_EQ(textOf(older.getObjectForKey("TOSVersion")), "1.0.2");
}
