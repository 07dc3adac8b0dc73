/*
 * Exercises the sandbox's per-endpoint rate limiter over real signed HTTP, moving the virtual
 * clock instead of waiting. The RateLimits fixture adds a followers/ids request helper and a
 * whole-seconds view of the virtual clock. Each test reads the status and x-rate-limit-* headers
 * of replies. Some tests change the limiter's switches, limits or preset windows through
 * sandbox->rateLimits(), and the next request sees the change.
 */
#include "sandbox_fixture.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace velmorant::sandbox;
using namespace velmorant::sandbox::test;
using namespace std::chrono_literals;

namespace {

class RateLimits : public SandboxTest
{
protected:
    Reply followers()
    {
        // Every call goes through the fixture's signed-in client, so each one spends one request
        // from that token's followers/ids window.
        return client->get(Host::Rest, "/1.1/followers/ids.json", {{"user_id", QString::number(demo())}});
    }
    // Whole seconds of the virtual clock; expected reset headers are compared against this, so any
    // sub-second part is dropped.
    qint64 nowSecs() { return clock->now().toSecsSinceEpoch(); }
};

TEST_F(RateLimits, AnExhaustedWindowAnswers429WithHeadersAndRefillsAfterTheReset)
{
    // The window opens at the first request, and its reset is start + 900 seconds, fifteen minutes
    // later.
    const qint64 start = nowSecs();
    for (int i = 1; i <= 15; ++i) {
        const Reply reply = followers();
        ASSERT_EQ(reply.status, 200);
        EXPECT_EQ(reply.header("x-rate-limit-limit"), "15");
        // Remaining is reported after this request is counted: the first reply shows 14 and the
        // fifteenth shows 0.
        EXPECT_EQ(reply.header("x-rate-limit-remaining"), QByteArray::number(15 - i));
        EXPECT_EQ(reply.header("x-rate-limit-reset"), QByteArray::number(start + 900));
    }
    // Ten minutes in, the window is still open, so the sixteenth call is refused.
    clock->advance(10min);
    const Reply refused = followers();
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(refused.errorCode(), 88);
    EXPECT_EQ(refused.json().object().value("errors").toArray().at(0).toObject().value("message").toString(),
              "Rate limit exceeded");
    EXPECT_EQ(refused.header("x-rate-limit-remaining"), "0");
    EXPECT_EQ(refused.header("x-rate-limit-reset"), QByteArray::number(start + 900));

    // Other families and other tokens have windows of their own.
    EXPECT_EQ(client->get(Host::Rest, "/1.1/friends/ids.json", {{"user_id", QString::number(demo())}}).status,
              200);
    // A second client with its own freshly issued token for the same user gets a fresh
    // followers/ids window, so the count is kept per token and not per user.
    SandboxClient other(*sandbox);
    other.signInAs(demo());
    EXPECT_EQ(other.get(Host::Rest, "/1.1/followers/ids.json", {{"user_id", QString::number(demo())}}).status,
              200);

    // 10 min + 5 min − 1 ms is one millisecond short of the 900 s reset, so the window still
    // refuses; the next millisecond lands exactly on the reset.
    clock->advance(5min - 1ms);
    EXPECT_EQ(followers().status, 429);
    clock->advance(1ms);
    const Reply refilled = followers();
    EXPECT_EQ(refilled.status, 200);
    // The new window starts at the old reset, not at this request: start + 900 + 900 = start +
    // 1800. The refilling call already spent one, leaving 14.
    EXPECT_EQ(refilled.header("x-rate-limit-remaining"), "14");
    EXPECT_EQ(refilled.header("x-rate-limit-reset"), QByteArray::number(start + 1800));
}

TEST_F(RateLimits, ChartDefaultsAndErrorAnswersCarryTheHeaders)
{
    const Reply lookup = client->get(Host::Rest, "/1.1/users/lookup.json", {{"user_id", "1"}});
    EXPECT_EQ(lookup.status, 404); // no such user: an error, still counted and still with headers
    // users/lookup is charted at 900 per window and mentions_timeline at 75; statuses/update gets
    // no rate-limit header at all.
    EXPECT_EQ(lookup.header("x-rate-limit-limit"), "900");
    EXPECT_EQ(lookup.header("x-rate-limit-remaining"), "899");
    EXPECT_EQ(client->get(Host::Rest, "/1.1/statuses/mentions_timeline.json").header("x-rate-limit-limit"),
              "75");
    EXPECT_TRUE(client->postForm(Host::Rest, "/1.1/statuses/update.json", {{"status", "hi"}})
                    .header("x-rate-limit-limit")
                    .isEmpty());
}

TEST_F(RateLimits, HeaderSwitches)
{
    // switches() hands back a reference, so each assignment below takes effect on the very next
    // request without restarting the sandbox.
    RateLimiter::Switches &switches = sandbox->rateLimits().switches();
    switches.headerCase = RateLimiter::HeaderCase::Mixed;
    EXPECT_EQ(followers().headerName("x-rate-limit-remaining"), "X-Rate-Limit-Remaining");
    switches.headerCase = RateLimiter::HeaderCase::Upper;
    EXPECT_EQ(followers().headerName("x-rate-limit-remaining"), "X-RATE-LIMIT-REMAINING");

    switches.headerCase = RateLimiter::HeaderCase::Lower;
    clock->advance(250ms);
    switches.fractionalReset = true;
    // The window was opened by the followers() call at the start of this test; subtracting the 250
    // ms just advanced recovers its opening. For example, a reset of 1700000900123 ms is rendered
    // as "1700000900.123", with the milliseconds padded to three digits.
    const qint64 windowStart = clock->now().toMSecsSinceEpoch() - 250;
    EXPECT_EQ(followers().header("x-rate-limit-reset"),
              QByteArray::number((windowStart + 900000) / 1000) + '.'
                  + QByteArray::number((windowStart + 900000) % 1000).rightJustified(3, '0'));
    switches.fractionalReset = false;
    switches.resetInPast = true;
    // With resetInPast, the reset header names a second before the current clock.
    EXPECT_LT(followers().header("x-rate-limit-reset").toLongLong(), nowSecs());
    // omitReset is switched on while resetInPast is still on; the reset header goes, but remaining
    // stays.
    switches.omitReset = true;
    const Reply noReset = followers();
    EXPECT_TRUE(noReset.header("x-rate-limit-reset").isEmpty());
    EXPECT_FALSE(noReset.header("x-rate-limit-remaining").isEmpty());

    // With the limiter disabled, not even the limit header is sent.
    switches.enabled = false;
    EXPECT_TRUE(followers().header("x-rate-limit-limit").isEmpty());
}

TEST_F(RateLimits, PresetExhaustedWindowAndOverrides)
{
    // presetExhausted takes the family, a window start in milliseconds and a length in
    // milliseconds. The very first followers/ids call is refused, and its reset is now + 60 s.
    sandbox->rateLimits().presetExhausted("followers/ids", clock->now().toMSecsSinceEpoch(), 60000);
    // friends/ids is lowered to two, so the third call below is refused.
    sandbox->rateLimits().setLimit("friends/ids", 2);
    const Reply refused = followers();
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(refused.header("x-rate-limit-reset"), QByteArray::number(nowSecs() + 60));
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(
            client->get(Host::Rest, "/1.1/friends/ids.json", {{"user_id", QString::number(demo())}}).status,
            200);
    EXPECT_EQ(client->get(Host::Rest, "/1.1/friends/ids.json", {{"user_id", QString::number(demo())}}).status,
              429);
    // One minute reaches the end of the preset window, so followers/ids answers again.
    clock->advance(1min);
    EXPECT_EQ(followers().status, 200);
}

} // namespace
