#include "sandbox/scenario.h"
#include "sandbox/twitter_sandbox.h"
#include "support/virtual_scheduler.h"

#include <gtest/gtest.h>

using namespace velmorant::sandbox;

namespace {

TEST(Scenario, SetsUpTheWorldSwitchesAndFaultsOfALocalRun)
{
    velmorant::test::ScopedVirtualClock clock;
    const std::optional<Scenario> scenario = Scenario::parse(R"({
        "seed": 77,
        "demo": {"screen_name": "local_demo", "followers": 3000},
        "accounts": [{"screen_name": "second", "followers": 10}],
        "authorize_mode": "pin",
        "cursor_mode": "shifted",
        "processing": "instant",
        "rate_limits": {"header_case": "upper", "limits": {"followers/ids": 3}, "exhausted": ["friends/ids"]},
        "faults": [{"host": "rest", "path": "users/show", "script": [{"kind": "none"}, {"kind": "status", "status": 503, "code": 130}]}]
    })");
    ASSERT_TRUE(scenario);
    SandboxOptions options;
    scenario->applyTo(options);
    TwitterSandbox sandbox(options);
    scenario->applyTo(sandbox);

    EXPECT_EQ(sandbox.world().seed(), 77u);
    EXPECT_EQ(sandbox.world().user(sandbox.demoUserId())->screenName, "local_demo");
    EXPECT_EQ(sandbox.world().user(sandbox.demoUserId())->followersCount, 3000);
    EXPECT_TRUE(sandbox.world().userIdForScreenName("second").has_value());
    EXPECT_EQ(sandbox.settings().authorizeMode, AuthorizeMode::Pin);
    EXPECT_EQ(sandbox.settings().cursorMode, CursorMode::Shifted);
    EXPECT_EQ(sandbox.settings().processing, ProcessingScript::Instant);
    EXPECT_EQ(sandbox.rateLimits().switches().headerCase, RateLimiter::HeaderCase::Upper);
    EXPECT_EQ(sandbox.rateLimits().limit("followers/ids"), 3);
    EXPECT_EQ(sandbox.rateLimits().peek("t", "friends/ids", clock->now().toMSecsSinceEpoch()).remaining, 0);
    EXPECT_EQ(sandbox.faults().next(Host::Rest, "GET", "/1.1/users/show.json").kind, Fault::Kind::None);
    const Fault second = sandbox.faults().next(Host::Rest, "GET", "/1.1/users/show.json");
    EXPECT_EQ(second.status, 503);
    EXPECT_EQ(second.code, 130);
}

TEST(Scenario, RefusesUnknownNames)
{
    QString error;
    EXPECT_FALSE(Scenario::parse(R"({"authorize_mode": "maybe"})", &error));
    EXPECT_TRUE(error.contains("authorize_mode"));
    EXPECT_FALSE(Scenario::parse(R"({"faults": [{"script": [{"kind": "explode"}]}]})", &error));
    EXPECT_FALSE(Scenario::parse("[1]", &error));
}

} // namespace
