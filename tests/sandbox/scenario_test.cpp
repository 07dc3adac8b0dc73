/*
 * Tests the JSON scenario format and the local-run launcher, which turn a file or a command line
 * into sandbox options and settings. A parsed Scenario is applied in two steps: to SandboxOptions
 * before the sandbox is built, and then to the built sandbox for its settings, rate limits and
 * fault scripts. Other cases check that unknown values and keys are refused with a message naming
 * them. They also check that one seed gives the same world relative to any start time, that the
 * default demo account has recent activity, and that a date pins the end of the seeded history.
 * Each test sets up its own ScopedVirtualClock.
 */
#include "sandbox/local_run.h"
#include "sandbox/scenario.h"
#include "sandbox/twitter_sandbox.h"
#include "support/virtual_scheduler.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velmorant::sandbox;

namespace {

TEST(Scenario, SetsUpTheWorldSwitchesAndFaultsOfALocalRun)
{
    velmorant::test::ScopedVirtualClock clock;
    // One scenario touches every section at once. The users/show script answers first with no
    // fault, then with status 503 and code 130, then with a replaced body.
    const std::optional<Scenario> scenario = Scenario::parse(R"({
        "seed": 77,
        "demo": {"screen_name": "local_demo", "followers": 3000},
        "accounts": [{"screen_name": "second", "followers": 10}],
        "authorize_mode": "pin",
        "cursor_mode": "shifted",
        "processing": "instant",
        "rate_limits": {"header_case": "upper", "limits": {"followers/ids": 3}, "exhausted": ["friends/ids"]},
        "faults": [{"host": "rest", "path": "users/show", "script": [{"kind": "none"}, {"kind": "status", "status": 503, "code": 130}, {"kind": "body", "body": "[]"}]}]
    })");
    ASSERT_TRUE(scenario);
    SandboxOptions options;
    // Both steps are needed: the first shapes the world the constructor builds (seed, demo,
    // accounts), and the second sets switches, limits and faults on the built sandbox.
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
    // The token "t" was never issued, yet friends/ids already shows 0 remaining.
    EXPECT_EQ(sandbox.rateLimits().peek("t", "friends/ids", clock->now().toMSecsSinceEpoch()).remaining, 0);
    // Each next() call takes the next step of the script in order.
    EXPECT_EQ(sandbox.faults().next(Host::Rest, "GET", "/1.1/users/show.json").kind, Fault::Kind::None);
    const Fault second = sandbox.faults().next(Host::Rest, "GET", "/1.1/users/show.json");
    EXPECT_EQ(second.status, 503);
    EXPECT_EQ(second.code, 130);
    const Fault third = sandbox.faults().next(Host::Rest, "GET", "/1.1/users/show.json");
    EXPECT_EQ(third.kind, Fault::Kind::ReplacedBody);
    EXPECT_EQ(third.body, "[]");
}

TEST(Scenario, RefusesUnknownNames)
{
    QString error;
    // The error text must name the offending key.
    EXPECT_FALSE(Scenario::parse(R"({"authorize_mode": "maybe"})", &error));
    EXPECT_TRUE(error.contains("authorize_mode"));
    EXPECT_FALSE(Scenario::parse(R"({"faults": [{"script": [{"kind": "explode"}]}]})", &error));
    // A top-level array is refused as well as bad values inside objects.
    EXPECT_FALSE(Scenario::parse("[1]", &error));
}

TEST(Scenario, RefusesUnknownKeysWithTheirNames)
{
    // Paths in the message use dots for objects and [index] for array items, counted from 0; the
    // stray key of the second account is reported as accounts[1].screen.
    const struct
    {
        const char *json;
        const char *key;
    } cases[] = {
        {R"({"sed": 5})", "sed"},
        {R"({"demo": {"followrs": 10}})", "demo.followrs"},
        {R"({"accounts": [{"name": "a"}, {"screen": "b"}]})", "accounts[1].screen"},
        {R"({"rate_limits": {"omit_rest": true}})", "rate_limits.omit_rest"},
        {R"({"faults": [{"scrpit": []}]})", "faults[0].scrpit"},
        {R"({"faults": [{"script": [{"kind": "none", "delay": 5}]}]})", "faults[0].script[0].delay"},
    };
    for (const auto &c : cases) {
        QString error;
        EXPECT_FALSE(Scenario::parse(c.json, &error)) << c.json;
        EXPECT_EQ(error, QStringLiteral("unknown key: %1").arg(c.key)) << c.json;
    }
    // Known keys in the same sections still parse, so only unknown names are refused.
    EXPECT_TRUE(Scenario::parse(R"({"check_timestamps": false, "demo": {"protected": true}})"));
}

TEST(LocalRun, AScenarioFileWithAnUnknownKeyIsRefusedWithTheFileAndTheKey)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("run.json");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // authorise_mode, spelled with an s, is the unknown key. The message is the file path, a
    // colon, then the parser's message.
    file.write(R"({"seed": 3, "authorise_mode": "deny"})");
    file.close();
    QString error;
    EXPECT_FALSE(LocalRun::fromArguments({"twitter-sandbox", "--scenario", path}, &error));
    EXPECT_EQ(error, path + ": unknown key: authorise_mode");
}

TEST(LocalRun, TheSameSeedGivesTheSameWorldDatedBackFromEveryStart)
{
    // Ages are compared rather than creation times, because the world is dated back from whatever
    // moment the run starts.
    struct Snapshot
    {
        qint64 demo = 0;
        QList<qint64> followers;
        QStringList names;
        QList<qint64> tweetIds;
        QStringList texts;
        QList<qint64> ages; // how long before the start each tweet was made
        bool operator==(const Snapshot &) const = default;
    };
    // Each start gets its own virtual clock set to wallClock, and it records the first 50
    // followers and the first 50 timeline entries.
    const auto start = [](const QStringList &arguments, const QDateTime &wallClock) {
        velmorant::test::ScopedVirtualClock clock;
        clock->setNow(wallClock);
        QString error;
        const std::optional<LocalRun> run = LocalRun::fromArguments(arguments, &error);
        EXPECT_TRUE(run) << error.toStdString();
        TwitterSandbox sandbox(run->options);
        Snapshot snapshot;
        snapshot.demo = sandbox.demoUserId();
        const FollowGraph::Snapshot followers
            = sandbox.world().graph().list(snapshot.demo, FollowGraph::Direction::Followers);
        for (size_t i = 0; i < 50; ++i) {
            snapshot.followers.append((*followers)[i]);
            snapshot.names.append(sandbox.world().user((*followers)[i])->screenName);
        }
        const TweetStore::Ids &timeline = sandbox.world().timeline(snapshot.demo);
        for (size_t i = 0; i < 50; ++i) {
            snapshot.tweetIds.append(timeline[i]);
            snapshot.texts.append(sandbox.world().tweet(timeline[i])->text);
            snapshot.ages.append(wallClock.toMSecsSinceEpoch()
                                 - sandbox.world().tweet(timeline[i])->createdMsecs);
        }
        return snapshot;
    };
    const QDateTime monday(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
    const Snapshot first = start({"twitter-sandbox", "--seed", "42"}, monday);
    // Forty days and 77 s later, the same seed must give the same ids, names, texts and ages.
    const Snapshot again = start({"twitter-sandbox", "--seed", "42"}, monday.addDays(40).addSecs(77));
    EXPECT_EQ(first, again);
    const Snapshot other = start({"twitter-sandbox", "--seed", "43"}, monday);
    // Another seed must change both the tweet ids and the follower names.
    EXPECT_NE(first.tweetIds, other.tweetIds);
    EXPECT_NE(first.names, other.names);
}

TEST(LocalRun, EveryRecentPeriodOfTheDemoAccountHasTweetsMentionsAndEngagement)
{
    velmorant::test::ScopedVirtualClock clock;
    const QDateTime start(QDate(2026, 12, 15), QTime(6, 30), Qt::UTC);
    clock->setNow(start);
    QString error;
    const std::optional<LocalRun> run = LocalRun::fromArguments({"twitter-sandbox"}, &error);
    ASSERT_TRUE(run) << error.toStdString();
    TwitterSandbox sandbox(run->options);
    World &world = sandbox.world();
    const qint64 now = start.toMSecsSinceEpoch();
    // day is qint64 so that days * day for thirty days, about 2.6e9, stays out of int range.
    const qint64 day = 24LL * 3600 * 1000;
    for (const int days : {7, 30}) {
        int tweets = 0;
        int engagement = 0;
        for (const qint64 id : world.timeline(sandbox.demoUserId())) {
            const TweetRecord *tweet = world.tweet(id);
            // Retweets are left out, so only the demo's own tweets count toward the tweet total
            // and engagement.
            if (tweet->createdMsecs >= now - days * day && !tweet->retweetedId) {
                ++tweets;
                engagement += tweet->favoriteCount + tweet->retweetCount;
            }
            // Every timeline tweet, however old, must predate the start.
            EXPECT_LT(tweet->createdMsecs, now);
        }
        int mentions = 0;
        for (const qint64 id : world.mentionsOf(sandbox.demoUserId()))
            mentions += world.tweet(id)->createdMsecs >= now - days * day ? 1 : 0;
        // At least one tweet and one mention per three days, in integer division: 7 / 3 = 2 for
        // the week, 30 / 3 = 10 for thirty days.
        EXPECT_GE(tweets, days / 3) << days;
        EXPECT_GT(engagement, 0) << days;
        EXPECT_GE(mentions, days / 3) << days;
    }
}

TEST(Scenario, ADatePinsTheEndOfTheSeededHistory)
{
    // Each case pairs a date with the expected anchor in milliseconds. 13:00+01:00 is 12:00 UTC,
    // so it gives the same anchor, and a bare date means midnight UTC, 43,200,000 ms earlier.
    const struct
    {
        const char *date;
        qint64 anchor; // 0: refused
    } cases[] = {
        {"2026-01-15T12:00:00Z", 1768478400000LL},
        {"2026-01-15T13:00:00+01:00", 1768478400000LL},
        {"2026-01-15T12:00:00", 1768478400000LL}, // without a zone: UTC
        {"2026-01-15", 1768435200000LL},
        {"yesterday", 0},
        {"2026-02-30", 0},
    };
    for (const auto &c : cases) {
        QString error;
        const std::optional<Scenario> scenario
            = Scenario::parse(QStringLiteral(R"({"date": "%1"})").arg(c.date).toUtf8(), &error);
        // An anchor of 0 marks a date that parse must refuse: text that isn't a date, or a day
        // that February doesn't have.
        if (!c.anchor) {
            EXPECT_FALSE(scenario) << c.date;
            EXPECT_EQ(error, QStringLiteral("date is not an ISO 8601 date: %1").arg(c.date));
            continue;
        }
        ASSERT_TRUE(scenario) << c.date << error.toStdString();
        velmorant::test::ScopedVirtualClock clock;
        // The clock is set months after every anchor, so the history's end must follow the date
        // and not the current time.
        clock->setNow(QDateTime(QDate(2026, 12, 15), QTime(6, 30), Qt::UTC));
        SandboxOptions options;
        scenario->applyTo(options);
        TwitterSandbox sandbox(options);
        EXPECT_EQ(sandbox.world().anchorMsecs(), c.anchor) << c.date;
        // The timeline's first entry must fall before the anchor and no more than 3 × 3600 × 1000
        // = 10,800,000 ms earlier.
        const TweetRecord *newest
            = sandbox.world().tweet(sandbox.world().timeline(sandbox.demoUserId()).front());
        EXPECT_LT(newest->createdMsecs, c.anchor);
        EXPECT_GT(newest->createdMsecs, c.anchor - 3 * 3600 * 1000);
    }
}

} // namespace
