/*
 * Checks the per-type request slots of TwitterRateLimits against the three update rules, expiry by
 * reset date, concurrent sending and a live sandbox server. The table test seeds slot 1 with a
 * count and reset date, applies one update, and compares the slot afterwards, while slots 0 and 2
 * must keep their seeds. Each test installs its own virtual clock, so "now", header reset dates
 * and the slot's reset comparisons all share one timeline. The last test sends real requests
 * through the shared manager and feeds the answers back the way a download does.
 */
#include "platform/twitterkit/twitter_kit_errors.h"
#include "twitter_client_fixture.h"

#include <atomic>
#include <barrier>
#include <thread>
#include <vector>

using namespace velmorant;
using namespace velmorant::platform;
using velmorant::test::TwitterClientTest;
using velmorant::test::VirtualScheduler;

namespace {

// The ceiling every count is clamped to, and the count a slot holds when it is open or has just
// refilled.
constexpr qint64 Unlimited = TwitterRateLimits::Unlimited;

// Builds a 200 response with only the given headers, so each case decides exactly which rate-limit
// headers the slot sees.
HttpUrlResponse answer(QList<std::pair<QByteArray, QByteArray>> headers)
{
    return HttpUrlResponse {QUrl("https://api.example/1.1/x.json"), 200, std::move(headers)};
}

// Formats a date as whole seconds since the epoch, the form the reset header carries; one case
// appends ".250" to test a fractional reset.
QByteArray secondsOf(const QDateTime &date)
{
    return QByteArray::number(date.toSecsSinceEpoch());
}

TEST(TwitterRateLimitSlots, FollowTheThreeRules)
{
    test::ScopedVirtualClock clock;
    const QDateTime now = clock->now();
    // stored is the slot's current window end and later lies beyond it, so a reset of later starts
    // a new window while a reset equal to stored does not.
    const QDateTime stored = now.addSecs(300);
    const QDateTime later = now.addSecs(900);

    struct Case
    {
        const char *name;
        qint64 remaining; // the slot before
        QDateTime reset;
        std::function<void(TwitterRateLimits &)> apply;
        qint64 expectedRemaining;
        QDateTime expectedReset;
    };
    // Each case gives slot 1's count and reset before, one update, and the expected pair after.
    // For example, the first case starts at 3 with the window ending at +300 s and receives
    // remaining 14 with reset +900 s; +900 s is after +300 s, so a new window begins and 3 becomes
    // 14.
    const Case cases[] = {
        {"a later reset starts a new window, then the header's count applies", 3, stored,
         [&](auto &s) {
             s.updateWithResponse(
                 1, answer({{"x-rate-limit-remaining", "14"}, {"x-rate-limit-reset", secondsOf(later)}}));
         },
         14, later},
        {"without a new window a higher count never raises the slot", 3, stored,
         [&](auto &s) {
             // The reset equals the stored one, so this is the same window and 14 is ignored:
             // inside a window the count only goes down.
             s.updateWithResponse(
                 1, answer({{"x-rate-limit-remaining", "14"}, {"x-rate-limit-reset", secondsOf(stored)}}));
         },
         3, stored},
        {"a remaining header without a reset lowers the count but starts no window", 20, stored,
         [](auto &s) {
             // With no reset header, 7 is below 20 and is taken, and the reset date stays at
             // stored.
             s.updateWithResponse(1, answer({{"x-rate-limit-remaining", "7"}}));
         },
         7, stored},
        {"header names in any case, fractional reset", 20, stored,
         [&](auto &s) {
             // The reset seconds plus ".250" must give later plus 250 ms, and names in any letter
             // case must be recognised.
             s.updateWithResponse(1,
                                  answer({{"X-Rate-Limit-Remaining", "5"},
                                          {"X-RATE-LIMIT-RESET", secondsOf(later) + ".250"}}));
         },
         5, later.addMSecs(250)},
        {"a reset alone changes nothing", 20, stored,
         [&](auto &s) {
             s.updateWithResponse(1, answer({{"x-rate-limit-reset", secondsOf(later)}}));
         },
         20, stored},
        {"an unreadable count changes nothing", 20, stored,
         [&](auto &s) {
             // A non-numeric count discards the whole answer, including its later reset date.
             s.updateWithResponse(
                 1, answer({{"x-rate-limit-remaining", "many"}, {"x-rate-limit-reset", secondsOf(later)}}));
         },
         20, stored},
        {"code 88 empties the slot", 20, stored,
         [](auto &s) {
             // Only code 88 in the TwitterKit API domain empties the count, and the reset date is
             // left as it was.
             s.updateWithError(1, Error {TwitterKitAPIErrorDomain, 88, "Rate limit exceeded", {}});
         },
         0, stored},
        {"other codes leave it", 20, stored,
         [](auto &s) {
             // Both the domain and the code must match: 89 in the API domain and 88 in the HTTP
             // domain both leave the slot alone.
             s.updateWithError(1, Error {TwitterKitAPIErrorDomain, 89, {}, {}});
             s.updateWithError(1, Error {HttpErrorDomain, 88, {}, {}});
         },
         20, stored},
        {"sending takes one", 20, stored, [](auto &s) { EXPECT_TRUE(s.tryConsume(1)); }, 19, stored},
        {"an empty slot sends nothing and takes nothing", 0, stored,
         [](auto &s) { EXPECT_FALSE(s.tryConsume(1)); }, 0, stored},
        // Hostile headers: the count stays within 0..Unlimited, so taking one can never overflow, and a
        // reset far away cannot shut the slot for good.
        {"a hugely negative count is clamped to 0", 20, stored,
         [](auto &s) {
             // The smallest qint64 clamps to 0, and because stored is still ahead, the emptied
             // slot refuses a send.
             s.updateWithResponse(1, answer({{"x-rate-limit-remaining", "-9223372036854775808"}}));
             EXPECT_FALSE(s.tryConsume(1));
         },
         0, stored},
        {"a huge count in a new window is clamped to Unlimited", 3, stored,
         [&](auto &s) {
             s.updateWithResponse(1,
                                  answer({{"x-rate-limit-remaining", "9223372036854775807"},
                                          {"x-rate-limit-reset", secondsOf(later)}}));
         },
         Unlimited, later},
        {"a reset date years away counts as one day away", 20, stored,
         [&](auto &s) {
             // The reset is capped at one day after now, so an empty slot reopens within a day.
             s.updateWithResponse(
                 1, answer({{"x-rate-limit-remaining", "0"}, {"x-rate-limit-reset", "99999999999"}}));
         },
         0, now.addDays(1)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TwitterRateLimits limits;
        // Every slot but 1 starts at Unlimited with a distant-past reset, so the checks on slots 0
        // and 2 catch an update that leaks into another type.
        QList<qint64> remaining(TwitterRateLimits::SlotCount, Unlimited);
        remaining[1] = c.remaining;
        limits.setRemaining(remaining);
        QList<QDateTime> resets(TwitterRateLimits::SlotCount, TwitterRateLimits::distantPast());
        resets[1] = c.reset;
        limits.setNextResetDates(resets);
        c.apply(limits);
        EXPECT_EQ(limits.remaining()[1], c.expectedRemaining);
        EXPECT_EQ(limits.nextResetDates()[1], c.expectedReset);
        // The other limits are untouched.
        EXPECT_EQ(limits.remaining()[0], Unlimited);
        EXPECT_EQ(limits.nextResetDates()[2], TwitterRateLimits::distantPast());
    }
}

TEST(TwitterRateLimitSlots, AnEmptySlotStaysShutUntilItsResetDatePasses)
{
    test::ScopedVirtualClock clock;
    TwitterRateLimits limits;
    // A fresh process: every slot open.
    for (int type = 0; type < TwitterRateLimits::SlotCount; ++type)
        EXPECT_TRUE(limits.tryConsume(type));

    // Rule 3 at start leaves the distant-past reset date: the next check refills the slot.
    limits.updateWithError(6, Error {TwitterKitAPIErrorDomain, 88, {}, {}});
    EXPECT_EQ(limits.remaining()[6], 0);
    EXPECT_TRUE(limits.tryConsume(6));
    // A refill sets the count to Unlimited and then takes the request, hence Unlimited - 1.
    EXPECT_EQ(limits.remaining()[6], Unlimited - 1);

    // A window that ends in 15 minutes, used up.
    limits.updateWithResponse(6,
                              answer({{"x-rate-limit-remaining", "0"},
                                      {"x-rate-limit-reset", secondsOf(clock->now().addSecs(900))}}));
    // Count 0 with a reset 900 s ahead: the window is still running, so nothing is sent.
    EXPECT_FALSE(limits.tryConsume(6));
    clock->advance(std::chrono::seconds(900));
    EXPECT_FALSE(limits.tryConsume(6)); // the reset date itself is not yet past
    clock->advance(std::chrono::seconds(1));
    // One second past the reset date the window is over, so the slot refills and takes this
    // request.
    EXPECT_TRUE(limits.tryConsume(6));
    EXPECT_EQ(limits.remaining()[6], Unlimited - 1);

    // Types outside the table have no slot.
    EXPECT_TRUE(limits.tryConsume(8));
    // A negative type is also outside the table and is let through without counting.
    EXPECT_TRUE(limits.tryConsume(-1));
}

// Downloads on several queues share a slot: with one request left, exactly one of them may send it.
TEST(TwitterRateLimitSlots, SendersOnSeveralThreadsNeverShareTheLastRequest)
{
    test::ScopedVirtualClock clock;
    TwitterRateLimits limits;
    // Slot 1 gets a window ending 900 s ahead, so tryConsume cannot refill it and only the single
    // seeded request exists.
    QList<QDateTime> resets(TwitterRateLimits::SlotCount, TwitterRateLimits::distantPast());
    resets[1] = clock->now().addSecs(900);
    limits.setNextResetDates(resets);
    QList<qint64> oneLeft(TwitterRateLimits::SlotCount, Unlimited);
    oneLeft[1] = 1;
    limits.setRemaining(oneLeft);

    constexpr int Senders = 4;
    // Four senders over 2000 rounds give many chances for two threads to see the count at 1
    // together.
    constexpr int Rounds = 2000;
    std::atomic<int> sent {0};
    int badRounds = 0;
    // Runs once per round, after every sender has tried: counts the round, then gives the slot one again.
    std::barrier round(Senders, [&]() noexcept {
        // A round is bad unless exactly one sender succeeded and the count ended at 0. The
        // completion runs once all four have arrived and before any is released, so it races with
        // no sender and needs no atomic counter.
        if (sent.exchange(0) != 1 || limits.remaining()[1] != 0)
            ++badRounds;
        limits.setRemaining(oneLeft);
    });
    std::vector<std::thread> senders;
    for (int i = 0; i < Senders; ++i) {
        senders.emplace_back([&] {
            for (int r = 0; r < Rounds; ++r) {
                // Passes only if tryConsume checks and decrements as one step; a separate read and
                // write would let two senders both take the last request.
                if (limits.tryConsume(1))
                    ++sent;
                round.arrive_and_wait();
            }
        });
    }
    for (std::thread &sender : senders)
        sender.join();
    EXPECT_EQ(badRounds, 0);
}

class TwitterRateLimitsOverTheWire : public TwitterClientTest
{
};

TEST_F(TwitterRateLimitsOverTheWire, TheServersHeadersAnd429FeedTheSharedSlots)
{
    signInDemo();
    TwitterRateLimits &limits = TwitterManager::sharedInstance().rateLimits();
    // The sandbox sends its rate-limit headers in mixed letter case and allows followers/ids two
    // requests per window.
    sandbox->rateLimits().switches().headerCase = sandbox::RateLimiter::HeaderCase::Mixed;
    sandbox->rateLimits().setLimit(QStringLiteral("followers/ids"), 2);

    // Takes one request from the slot as a sender would, then sends through the shared manager.
    // The answer goes back into the slot, an error through updateWithError and otherwise the
    // response through updateWithResponse. It spins until the callback has run and returns its
    // error.
    auto get = [this, &limits](int type) {
        struct Outcome
        {
            bool done = false;
            OptionalError error;
        };
        // Held in a shared_ptr so the callback keeps the outcome alive on its own, independent of
        // get's frame.
        auto outcome = std::make_shared<Outcome>();
        EXPECT_TRUE(limits.tryConsume(type));
        TwitterManager::sendTwitterRequestWithMethod(
            "GET",
            kit->restAddress("/1.1/followers/ids.json?user_id=" + QString::number(sandbox->demoUserId())), {},
            [&limits, type, outcome](std::optional<HttpUrlResponse> response, QByteArray,
                                     OptionalError error) {
                if (error)
                    limits.updateWithError(type, *error);
                else if (response)
                    limits.updateWithResponse(type, *response);
                *outcome = {true, std::move(error)};
            });
        spin([&] { return outcome->done; });
        return outcome->error;
    };

    EXPECT_FALSE(get(6));
    // With a limit of two, the first answer's header leaves 1, and its reset date lies ahead of
    // the virtual clock.
    EXPECT_EQ(limits.remaining()[6], 1);
    const QDateTime reset = limits.nextResetDates()[6];
    EXPECT_GT(reset, clock->now());
    EXPECT_FALSE(get(6));
    EXPECT_EQ(limits.remaining()[6], 0);
    // The second answer reports 0 in the same window, so the slot shuts.
    EXPECT_FALSE(limits.tryConsume(6));
    EXPECT_EQ(limits.remaining()[7], Unlimited); // other types are untouched

    // A 429 with code 88 while the slot still believed in a request.
    limits.setRemaining({Unlimited, Unlimited, Unlimited, Unlimited, Unlimited, Unlimited, 5, Unlimited});
    // The slot claims 5 but the server's window is spent, so the server answers 429 with code 88
    // and updateWithError drops the slot to 0.
    const OptionalError limited = get(6);
    ASSERT_TRUE(limited);
    EXPECT_EQ(limited->domain, TwitterKitAPIErrorDomain);
    EXPECT_EQ(limited->code, 88);
    EXPECT_EQ(limited->userInfo.value(TwitterKitStatusCodeKey).toInt(), 429);
    EXPECT_EQ(limits.remaining()[6], 0);

    // After the window's end the slot refills and the server agrees.
    clock->advance(
        std::chrono::milliseconds(reset.toMSecsSinceEpoch() - clock->now().toMSecsSinceEpoch() + 1000));
    // One second past the stored reset, the slot refills locally and the server's window has also
    // ended, so the request succeeds and the new header again reports 1 of 2 left.
    EXPECT_FALSE(get(6));
    EXPECT_EQ(limits.remaining()[6], 1);
}

} // namespace
