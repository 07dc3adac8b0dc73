/*
 * Tests how the download engine, driven through TestHalf against the simulated service, ends a
 * download when something goes wrong. The cases are an exhausted rate-limit slot, refusals with
 * various header forms, a dropped connection, two non-fatal failures, unreadable or unsavable
 * pages, a malformed id, and stops on a hung request. Each test sets FaultRules on endpoint paths,
 * starts the half with its firstRequests, waits for completion and drains. It then checks the
 * single completion (its error, isFatal flag and the query named in userInfo), which queries are
 * marked incomplete, and how many requests the sandbox logged. queryOf and savedPagesOfType read
 * those results, the latter under the half's mutex.
 */
#include "core/errors/app_error.h"
#include "core/utils/utils.h"
#include "engine_fixture.h"
#include "platform/twitterkit/twitter_kit_errors.h"

using namespace velmorant;
using namespace velmorant::test;
using sandbox::Fault;
using sandbox::FaultRule;

namespace {

QString queryOf(const OptionalError &error)
{
    // Returns an empty string when there is no error, so comparing it with a query name fails
    // instead of dereferencing an empty optional.
    return error ? error->userInfo.value(TopElementManagerTwitter::errorQueryKey).toString() : QString();
}

int savedPagesOfType(const TestHalf &half, qint32 type)
{
    // The lock is needed because saveResultWithRequest appends pages under the same mutex from the
    // download's side.
    std::lock_guard lock(half.mutex);
    return int(std::count_if(half.saved.begin(), half.saved.end(),
                             [&](const SavedPage &page) { return page.request.type == type; }));
}

} // namespace

TEST_F(EngineTest, EmptySlotDropsItsRequestAndTheDownloadCompletesRateLimited)
{
    TwitterManager &client = TwitterManager::sharedInstance();
    QList<qint64> remaining = client.rateLimitRemaining();
    QList<QDateTime> resets = client.rateLimitNextResetDate();
    // The lists are copied, only the following slot is shut for 600 s, and the lists are written
    // back, so the slot is closed before the download starts.
    remaining[TwitterRequest::following] = 0;
    resets[TwitterRequest::following] = clock->now().addSecs(600);
    client.setRateLimitRemaining(remaining);
    client.setRateLimitNextResetDate(resets);

    half->firstRequests
        = {TwitterRequest(TwitterRequest::followers), TwitterRequest(TwitterRequest::following)};
    half->start(reference);
    ASSERT_TRUE(waitForCompletion(*half));
    drain();

    ASSERT_EQ(half->completions.size(), 1);
    EXPECT_FALSE(half->completions.first().error);
    EXPECT_FALSE(half->completions.first().isFatal);
    // The download ends without error and not fatal, but it is flagged as having reached the rate
    // limit.
    EXPECT_TRUE(half->isAPIRateLimitReached());
    EXPECT_TRUE(half->isQueryIncomplete(TwitterRequest::following));
    EXPECT_FALSE(half->isQueryIncomplete(TwitterRequest::followers));
    // The following query is dropped without being sent, while followers runs all of its pages.
    EXPECT_EQ(sandbox->log().count(QStringLiteral("friends/ids")), 0);
    EXPECT_EQ(sandbox->log().count(QStringLiteral("followers/ids")), 3);
    const QList<AnalyticsCall> events
        = analytics.usage().eventsNamed(QStringLiteral("e_twitterAPIRateLimitExceeded"));
    // Exactly one rate-limit event is recorded, and it names the dropped query.
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.first().parameters.value(QStringLiteral("Query")), QStringLiteral("Following"));
}

// After a restart inside a window that an earlier process used up, the 429 is the first answer of its
// type: its headers, not only its code, decide how long the slot stays shut.
TEST_F(EngineTest, ARefusedRequestInAUsedUpWindowShutsItsSlotUntilTheWindowEnds)
{
    using HeaderCase = sandbox::RateLimiter::HeaderCase;
    // name labels the trace; the other fields choose how the sandbox writes its rate-limit headers
    // and whether the reset it reports has already passed.
    struct Case
    {
        const char *name;
        HeaderCase headerCase;
        bool fractionalReset;
        bool resetInPast;
    };
    const Case cases[] = {
        {"lower-case headers", HeaderCase::Lower, false, false},
        {"upper-case headers", HeaderCase::Upper, false, false},
        {"mixed-case headers, fractional reset", HeaderCase::Mixed, true, false},
        // A window that the server says is over may be tried again at once.
        {"a reset that has passed", HeaderCase::Lower, false, true},
    };
    TwitterManager &client = TwitterManager::sharedInstance();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every slot is reset to unlimited with a reset date in the past, so each case starts like
        // a freshly started process that knows nothing of the used-up window.
        client.setRateLimitRemaining(
            QList<qint64>(TwitterRateLimits::SlotCount, TwitterRateLimits::Unlimited));
        client.setRateLimitNextResetDate(
            QList<QDateTime>(TwitterRateLimits::SlotCount, TwitterRateLimits::distantPast()));
        // Only the three case fields vary; the two literal switches are the same for every case.
        sandbox->rateLimits().switches() = {true, c.headerCase, false, c.fractionalReset, c.resetInPast};
        const QDateTime windowEnd = clock->now().addSecs(600);
        // The followers window is marked as used up for 600 s from now, which is the same instant
        // windowEnd is computed from.
        sandbox->rateLimits().presetExhausted(QStringLiteral("followers/ids"),
                                              clock->now().toMSecsSinceEpoch(), 600 * 1000);
        // Clearing the log makes each case's request counts its own.
        sandbox->log().clear();

        const auto download = [&] {
            // A new half per download keeps each download's completions apart.
            auto each = newHalf();
            each->firstRequests = {TwitterRequest(TwitterRequest::followers)};
            each->start(reference);
            EXPECT_TRUE(waitForCompletion(*each));
            drain();
            return each;
        };
        const auto refused = download();
        ASSERT_EQ(refused->completions.size(), 1);
        ASSERT_TRUE(refused->completions.first().error);
        EXPECT_EQ(refused->completions.first().error->code, 88);
        EXPECT_FALSE(refused->completions.first().isFatal);
        // The refusal's headers alone set the slot's remaining count to 0, since no earlier answer
        // of this type was seen.
        EXPECT_EQ(client.rateLimitRemaining()[TwitterRequest::followers], 0);

        const auto next = download();
        if (c.resetInPast) {
            // With a reset that has passed, the slot reopens and the second download sends its
            // request again, hence two; the remaining checks do not apply.
            EXPECT_EQ(sandbox->log().count(QStringLiteral("followers/ids")), 2);
            continue;
        }
        // Only the first, refused request was sent; the second download found its slot shut and
        // did not ask.
        EXPECT_EQ(sandbox->log().count(QStringLiteral("followers/ids")), 1);
        EXPECT_TRUE(next->isAPIRateLimitReached());
        EXPECT_FALSE(next->completions.first().error);
        const QDateTime reset = client.rateLimitNextResetDate()[TwitterRequest::followers];
        // The reset must fall within one second after the window's end, which leaves room for a
        // fractional reset value.
        EXPECT_GE(reset, windowEnd);
        EXPECT_LT(reset, windowEnd.addSecs(1));
    }
}

TEST_F(EngineTest, LostConnectionCompletesAtOnceAndLateAnswersSaveButPageNoFurther)
{
    // The first timeline request is held for 5 s, and the first followers answer is cut off
    // mid-body.
    sandbox->faults().add(
        FaultRule::onNth(QStringLiteral("user_timeline"), 1, Fault::latency(std::chrono::seconds(5))));
    sandbox->faults().add(FaultRule::onNth(QStringLiteral("followers/ids"), 1, Fault::dropMidBody()));
    half->firstRequests = {TwitterRequest(TwitterRequest::referenceProfileTimeline),
                           TwitterRequest(TwitterRequest::followers)};
    half->start(reference);
    ASSERT_TRUE(waitForCompletion(*half));

    ASSERT_EQ(half->completions.size(), 1);
    const TestHalf::Completion completion = half->completions.first();
    ASSERT_TRUE(completion.error);
    // A lost connection is fatal and completes at once, while the timeline request is still held.
    EXPECT_TRUE(completion.isFatal);
    EXPECT_TRUE(Utils::isNoInternetConnectionError(*completion.error)) << completion.error->code;
    EXPECT_EQ(queryOf(completion.error), QStringLiteral("Followers"));
    // The download ended before parseData and before any timeline page was saved.
    EXPECT_EQ(half->parseDataCalls, 0);
    EXPECT_EQ(savedPagesOfType(*half, TwitterRequest::referenceProfileTimeline), 0);

    // The delayed timeline page arrives after the end: it is saved, and no second page is asked for.
    clock->advance(std::chrono::seconds(5));
    ASSERT_TRUE(spin([&] { return savedPagesOfType(*half, TwitterRequest::referenceProfileTimeline) == 1; }));
    ASSERT_TRUE(spin([&] { return half->runningRequestCount() == 0; }));
    drain();
    // Only one timeline request was sent: the late page was saved, but no next page was asked for
    // after completion.
    EXPECT_EQ(sandbox->log().count(QStringLiteral("user_timeline")), 1);
    EXPECT_EQ(half->completionCount(), 1);
}

TEST_F(EngineTest, TwoNonFatalFailuresCompleteWithTheFirst)
{
    // Every followers request fails; the first followed-ids answer is held for 2 s and the second
    // fails as not found.
    sandbox->faults().add(FaultRule::always(QStringLiteral("followers/ids"), Fault::internalError()));
    sandbox->faults().add(
        FaultRule::sequence(QStringLiteral("friends/ids"), {Fault::latency(std::chrono::seconds(2))}));
    sandbox->faults().add(FaultRule::onNth(QStringLiteral("friends/ids"), 2, Fault::notFound()));
    half->idsPageSize = 250; // two pages of followed ids: the second fails after the followers' failure
    half->firstRequests
        = {TwitterRequest(TwitterRequest::followers), TwitterRequest(TwitterRequest::following)};
    half->start(reference);
    // The followers' failure is handled while the followed ids wait on the server.
    ASSERT_TRUE(spin([&] {
        // Waits until the followers failure has been handled and only the held followed-ids
        // request is still on the server.
        return sandbox->requestsInFlight() == 1 && sandbox->log().count(QStringLiteral("followers/ids")) == 1
            && half->runningRequestCount() == 1;
    }));
    // Releasing the held page lets the second followed-ids request go out and fail after the
    // followers failure.
    clock->advance(std::chrono::seconds(2));
    ASSERT_TRUE(waitForCompletion(*half));
    drain();

    ASSERT_EQ(half->completions.size(), 1);
    const TestHalf::Completion completion = half->completions.first();
    ASSERT_TRUE(completion.error);
    EXPECT_FALSE(completion.isFatal);
    // The completion carries the first failure, not the later one.
    EXPECT_EQ(queryOf(completion.error), QStringLiteral("Followers"));
    EXPECT_EQ(completion.error->code, 131);
    EXPECT_TRUE(half->isQueryIncomplete(TwitterRequest::followers));
    EXPECT_TRUE(half->isQueryIncomplete(TwitterRequest::following));
    // Non-fatal failures still let the download reach parseData exactly once.
    EXPECT_EQ(half->parseDataCalls, 1);
}

TEST_F(EngineTest, UnreadableOrUnsavablePagesAreNonFatalAndEndTheirQuery)
{
    struct Case
    {
        const char *name;
        // Runs before the download starts, to set up that case's failure.
        std::function<void()> arrange;
        QString expectedDomain;
    };
    const QList<Case> cases = {
        {"truncated JSON on page 3",
         [&] {
             sandbox->faults().add(FaultRule::onNth(QStringLiteral("followers/ids"), 3, Fault::truncated()));
         },
         platform::TwitterKitJSONErrorDomain},
        {"a 200 that is an HTML page",
         [&] {
             sandbox->faults().add(FaultRule::onNth(QStringLiteral("followers/ids"), 3, Fault::nonJson()));
         },
         platform::TwitterKitJSONErrorDomain},
        {"a failing save of every page", [&] { half->failSaveOfType = TwitterRequest::followers; },
         AppErrorDomain},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh half resets the recorded completions, the parseData count and failSaveOfType for
        // each case.
        half = newHalf();
        half->idsPageSize = 250; // five pages
        sandbox->faults().clear();
        sandbox->log().clear();
        c.arrange();
        half->firstRequests
            = {TwitterRequest(TwitterRequest::followers), TwitterRequest(TwitterRequest::following)};
        half->start(reference);
        ASSERT_TRUE(waitForCompletion(*half));
        drain();

        ASSERT_EQ(half->completions.size(), 1);
        const TestHalf::Completion completion = half->completions.first();
        ASSERT_TRUE(completion.error);
        EXPECT_FALSE(completion.isFatal);
        EXPECT_EQ(completion.error->domain, c.expectedDomain);
        EXPECT_EQ(queryOf(completion.error), QStringLiteral("Followers"));
        EXPECT_TRUE(half->isQueryIncomplete(TwitterRequest::followers));
        EXPECT_FALSE(half->isQueryIncomplete(TwitterRequest::following));
        // The query stops at the page that failed; the other runs to its end.
        const qsizetype followerRequests = sandbox->log().count(QStringLiteral("followers/ids"));
        // A failing save throws on the first page, so only one request goes out; the parse faults
        // hit the third request, so three are sent.
        EXPECT_EQ(followerRequests, half->failSaveOfType ? 1 : 3);
        EXPECT_EQ(half->parseDataCalls, 1);
    }
}

TEST_F(EngineTest, APageWithAMalformedIdIsRefusedWholeAndEndsItsQuery)
{
    // A server of its own in place of the REST host, to send what the simulated service never would.
    test::HttpTestServer server;
    answerRestRequestsFrom(server);
    // The lookup answer carries an id with leading zeros.
    server.route("GET", "/1.1/users/lookup.json",
                 test::HttpTestResponse::json(R"([{"id_str":"00012","screen_name":"ann"}])"));
    // A request with max_id gets an empty page, so a second page would end the timeline; the first
    // page mixes a valid id with the malformed one.
    server.route("GET", "/1.1/statuses/user_timeline.json", [](const test::HttpTestRequest &request) {
        return test::HttpTestResponse::json(
            request.query.hasQueryItem("max_id")
                ? "[]"
                : R"([{"id_str":"1600","text":"kept?"},{"id_str":"00012","text":"a bad id"}])");
    });

    half->firstRequests = {TwitterRequest(TwitterRequest::referenceProfile),
                           TwitterRequest(TwitterRequest::referenceProfileTimeline)};
    half->start(reference);
    ASSERT_TRUE(waitForCompletion(*half));
    drain();

    ASSERT_EQ(half->completions.size(), 1);
    const TestHalf::Completion completion = half->completions.first();
    ASSERT_TRUE(completion.error);
    EXPECT_FALSE(completion.isFatal);
    EXPECT_EQ(completion.error->domain, platform::TwitterKitJSONErrorDomain);
    EXPECT_EQ(completion.error->code, platform::TwitterKitMalformedAnswerCode);
    for (const qint32 type : {TwitterRequest::referenceProfile, TwitterRequest::referenceProfileTimeline}) {
        // Nothing is saved for either query: the page is refused as a whole, including its valid
        // entry.
        EXPECT_EQ(savedPagesOfType(*half, type), 0) << type;
        EXPECT_TRUE(half->isQueryIncomplete(type)) << type;
    }
    // A single timeline request shows that the refused page led to no next page.
    EXPECT_EQ(server.requestCount("/1.1/statuses/user_timeline.json"), 1);
    read([](StoreContext &context) {
        // Neither the id as sent nor its number without the leading zeros was stored.
        EXPECT_FALSE(Profile::find(context, QStringLiteral("00012")));
        EXPECT_FALSE(Profile::find(context, QStringLiteral("12")));
    });
}

TEST_F(EngineTest, HardStopOnAHungRequestCompletesOnceAndStartsNoSecondPhase)
{
    // Runs once without a second phase and once with one.
    for (const bool secondPhase : {false, true}) {
        SCOPED_TRACE(secondPhase ? "with a second phase" : "without");
        half = newHalf();
        sandbox->faults().clear();
        sandbox->log().clear();
        // The followers request and any mentions timeline request hang, so the download cannot end
        // by itself.
        sandbox->faults().add(
            FaultRule::always(QStringLiteral("mentions_timeline|followers/ids"), Fault::hang()));
        half->firstRequests
            = {TwitterRequest(TwitterRequest::followers), TwitterRequest(TwitterRequest::following)};
        if (secondPhase)
            half->secondPhaseRequests = {TwitterRequest(TwitterRequest::referenceProfile)};
        half->start(reference);
        // Waits until the followed ids were asked once and only the hung request is still running.
        ASSERT_TRUE(spin([&] {
            return sandbox->log().count(QStringLiteral("friends/ids")) == 1
                && half->runningRequestCount() == 1;
        }));

        half->stopDownload(false); // soft: the hung request keeps the download open
        // A few turns of the loop give a wrong completion the chance to show up.
        for (int i = 0; i < 10; ++i)
            spin([] { return true; });
        EXPECT_EQ(half->completionCount(), 0);

        // A hard stop ends the download even though the request is still hung.
        half->stopDownload(true);
        ASSERT_TRUE(waitForCompletion(*half));
        for (int i = 0; i < 10; ++i)
            spin([] { return true; });
        EXPECT_EQ(half->completionCount(), 1);
        EXPECT_FALSE(half->completions.first().error);
        EXPECT_EQ(half->parseDataCalls, 1);
        // parseData ran once, yet no users/lookup request was sent, so the second phase never
        // started after the hard stop.
        EXPECT_EQ(half->step(), TopElementManagerTwitter::completed);
        EXPECT_EQ(sandbox->log().count(QStringLiteral("users/lookup")), 0);
    }
}
