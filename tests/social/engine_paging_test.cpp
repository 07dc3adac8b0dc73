/*
 * Tests for TopElementManagerTwitter's paging and answer checks. The static rules come first: the
 * next-page parameters for each request type, and which answers are refused as malformed. Then a
 * full run against the sandbox server, which asserts that cursor paging and max_id paging both go
 * to the end. The full run also checks that there is a single completion on the main thread, that
 * work runs on one task queue, and what the saved pages and the request log show.
 */
#include "engine_fixture.h"
#include "platform/twitterkit/twitter_kit_errors.h"

using namespace velmorant;
using namespace velmorant::test;

namespace {

// Parses test answers; text that is not valid JSON gives an empty document.
QJsonDocument json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text));
}

} // namespace

// Timelines page with max_id set to one below the page's smallest id, whatever the element order:
// 1500 and 1700 give 1499. The subtraction uses id_str, so 1234567890123456789 gives …788 exactly.
// Ids with leading zeros or fractions, empty lists and error objects end paging. Follower and
// following ids page by next_cursor_str until it is "0" or missing, and retweets and the reference
// profile never page.
TEST(EnginePagingRules, NextPageParametersByType)
{
    using R = TwitterRequest;
    struct Case
    {
        qint32 type;
        const char *answer;
        std::optional<std::pair<QString, QString>> expected;
    };
    const QList<Case> cases = {
        {R::referenceProfileTimeline, R"([{"id":1600,"id_str":"1600"},{"id":1500,"id_str":"1500"}])",
         std::pair {QStringLiteral("max_id"), QStringLiteral("1499")}},
        {R::mentions, R"([{"id":1500},{"id":1700}])",
         std::pair {QStringLiteral("max_id"), QStringLiteral("1499")}},
        // The text form wins: a double cannot hold this id.
        {R::retweetedTweets, R"([{"id":1234567890123456789,"id_str":"1234567890123456789"}])",
         std::pair {QStringLiteral("max_id"), QStringLiteral("1234567890123456788")}},
        {R::referenceProfileTimeline, "[]", std::nullopt},
        // "00012" would read as 12 and skip every tweet in between.
        {R::referenceProfileTimeline, R"([{"id_str":"1600"},{"id_str":"00012"}])", std::nullopt},
        {R::mentions, R"([{"id":1600},{"id":1500.5}])", std::nullopt},
        {R::referenceProfileTimeline, R"({"errors":[]})", std::nullopt},
        {R::followers, R"({"ids":[1,2],"next_cursor_str":"1500000000000000123"})",
         std::pair {QStringLiteral("cursor"), QStringLiteral("1500000000000000123")}},
        {R::following, R"({"ids":[1,2],"next_cursor_str":"0"})", std::nullopt},
        {R::followers, R"({"ids":[]})", std::nullopt},
        {R::followers, "[]", std::nullopt},
        {R::retweets, R"([{"id":1500}])", std::nullopt},
        {R::referenceProfile, R"([{"id":1500}])", std::nullopt},
    };
    for (const Case &c : cases) {
        const std::optional<TwitterRequest::Parameters> parameters
            = TopElementManagerTwitter::getNextPageParametersForRequest(TwitterRequest(c.type),
                                                                        json(c.answer));
        // The trace comes after the call, but it still labels every assertion below.
        SCOPED_TRACE(c.answer);
        if (!c.expected) {
            EXPECT_FALSE(parameters);
            continue;
        }
        ASSERT_TRUE(parameters);
        // The parameters must hold exactly the one expected key and value.
        EXPECT_EQ(*parameters, (TwitterRequest::Parameters {{c.expected->first, c.expected->second}}));
    }
}

// Refused answers have an id with leading zeros, a fractional id, a nested user id of 0, an id one
// past the largest 64-bit unsigned value, a negative id, or a top-level object where a list is
// expected. Each refusal carries the TwitterKit JSON domain and the malformed-answer code. The
// first case is accepted, with id_str and a numeric id mixed in one page.
TEST(EnginePagingRules, PagesOfTweetsOrUsersWithAMalformedIdAreRefused)
{
    using R = TwitterRequest;
    struct Case
    {
        qint32 type;
        const char *answer;
        bool refused;
    };
    const QList<Case> cases = {
        {R::referenceProfileTimeline, R"([{"id_str":"1600","user":{"id_str":"7"}},{"id":1500}])", false},
        {R::referenceProfileTimeline, R"([{"id_str":"1600"},{"id_str":"00012"}])", true},
        {R::retweetedTweets, R"([{"id":12.5}])", true},
        {R::retweets, R"([{"id_str":"1600","user":{"id":0}}])", true},
        {R::mentions, R"([{"id_str":"18446744073709551616"}])", true},
        {R::referenceProfile, R"([{"id_str":"00012","screen_name":"ann"}])", true},
        {R::userRelationship, R"([{"id":-3,"connections":["none"]}])", true},
        // Elements without any id were never stored and stay so; an answer that is no list is no page.
        {R::referenceProfileTimeline, R"([{"text":"no id"},"x"])", false},
        {R::referenceProfileTimeline, R"({"errors":[]})", true},
        {R::referenceProfile, R"({"id_str":"7"})", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        const OptionalError error
            = TopElementManagerTwitter::malformedAnswerError(TwitterRequest(c.type), json(c.answer));
        EXPECT_EQ(error.has_value(), c.refused);
        if (error) {
            EXPECT_EQ(error->domain, platform::TwitterKitJSONErrorDomain);
            EXPECT_EQ(error->code, platform::TwitterKitMalformedAnswerCode);
        }
    }
}

// A full run of four first-phase requests against the sandbox. It expects one non-fatal completion
// without error, delivered on the main thread; parseData runs once; all work is labelled with
// taskQueueLabel, and no task queue is held afterwards.
TEST_F(EngineTest, CursorAndMaxIdPagingRunEveryQueryToItsEnd)
{
    half->firstRequests = {
        TwitterRequest(TwitterRequest::referenceProfile), TwitterRequest(TwitterRequest::followers),
        TwitterRequest(TwitterRequest::following), TwitterRequest(TwitterRequest::referenceProfileTimeline)};
    half->start(reference);
    ASSERT_TRUE(waitForCompletion(*half));
    drain();

    ASSERT_EQ(half->completions.size(), 1);
    EXPECT_FALSE(half->completions.first().error);
    EXPECT_FALSE(half->completions.first().isFatal);
    EXPECT_TRUE(half->completedOnMainThread);
    EXPECT_EQ(half->parseDataCalls, 1);
    EXPECT_EQ(half->queueLabels, QSet<QString> {TopElementManagerTwitter::taskQueueLabel});
    EXPECT_FALSE(half->taskQueue());

    // Every page of ids, with the cursors the server gave, until the cursor "0": pages of up to 500.
    QList<int> followerPages;
    QList<SavedPage> timeline;
    for (const SavedPage &page : half->saved) {
        if (page.request.type == TwitterRequest::followers)
            followerPages.append(page.elements);
        if (page.request.type == TwitterRequest::referenceProfileTimeline)
            timeline.append(page);
    }
    ASSERT_EQ(followerPages.size(), 3); // about 1200 followers, 500 a page
    EXPECT_GT(followerPages[0], 400); // suspended and deleted accounts are left out of a page
    EXPECT_GT(followerPages[1], 400);
    EXPECT_GT(followerPages[2], 0);
    const QList<const sandbox::LogEntry *> followerRequests
        = sandbox->log().matching(QStringLiteral("followers/ids"));
    ASSERT_EQ(followerRequests.size(), 3);
    EXPECT_TRUE(followerRequests[0]->queryValue(QStringLiteral("cursor")).isEmpty());
    EXPECT_FALSE(followerRequests[1]->queryValue(QStringLiteral("cursor")).isEmpty());
    // The following list fits in one page, so friends/ids is asked for only once.
    EXPECT_EQ(sandbox->log().count(QStringLiteral("friends/ids")), 1);
    std::optional<Profile> me;
    read([&](StoreContext &c) { me = Profile::find(c, reference.profileID); });
    ASSERT_TRUE(me);
    // The run also records a single "a_userProfile" event.
    EXPECT_EQ(me->followerCount, 1200); // the own profile, saved by the engine
    EXPECT_EQ(analytics.usage().eventsNamed(QStringLiteral("a_userProfile")).size(), 1);

    // Each later timeline page asks below the smallest id of the page before; an empty page ends it.
    ASSERT_GE(timeline.size(), 3);
    EXPECT_EQ(timeline.last().elements, 0);
    for (qsizetype i = 1; i < timeline.size(); ++i) {
        ASSERT_TRUE(timeline[i].request.paginationParameters);
        EXPECT_EQ(timeline[i].request.paginationParameters->value(QStringLiteral("max_id")),
                  QString::number(timeline[i - 1].smallestId - 1));
    }
    const QList<const sandbox::LogEntry *> timelineRequests
        = sandbox->log().matching(QStringLiteral("user_timeline"));
    // One logged request per saved page shows that no timeline page was fetched without being
    // saved.
    ASSERT_EQ(timelineRequests.size(), timeline.size());
    EXPECT_EQ(timelineRequests[1]->queryValue(QStringLiteral("max_id")),
              QString::number(timeline[0].smallestId - 1));

    // The reset's report comes first.
    ASSERT_FALSE(half->progress.isEmpty());
    // The first report is the reset: value 0, increment 0, maximum 8.
    EXPECT_EQ(half->progress.first(), std::make_tuple(0.f, 0.f, 8.f));
}
