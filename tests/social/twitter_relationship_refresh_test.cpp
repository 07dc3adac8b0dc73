/*
 * Tests TwitterRelationshipRefresh::updateRelationshipWithPlatform against the sandbox service.
 * The fixture signs in the demo user, picks an account the user follows that does not follow back
 * and one follower, and creates all three profiles in the store. refresh runs one update until its
 * completion arrives with the store idle, and reports the first error and how many completions
 * came. The tests then check which relationship rows exist and what the service was asked.
 */
#include "core/utils/platform_kind.h"
#include "platform/twitterkit/twitter_kit_errors.h"
#include "social/relationships/relationship.h"
#include "social/twitter/twitter_relationship_refresh.h"
#include "twitter_client_fixture.h"

using namespace velmorant;
using namespace velmorant::platform;
using velmorant::test::TwitterClientTest;

namespace {

class TwitterRelationshipRefreshTest : public TwitterClientTest
{
protected:
    void SetUp() override
    {
        TwitterClientTest::SetUp();
        signInDemo();
        me = QString::number(sandbox->demoUserId());
        const sandbox::FollowGraph::Snapshot followers = sandbox->world().graph().list(
            sandbox->demoUserId(), sandbox::FollowGraph::Direction::Followers);
        const sandbox::FollowGraph::Snapshot friends
            = sandbox->world().graph().list(sandbox->demoUserId(), sandbox::FollowGraph::Direction::Friends);
        // An account the user follows that does not follow back.
        for (const qint64 id : *friends) {
            if (!sandbox->world().follows(id, sandbox->demoUserId())) {
                followed = QString::number(id);
                break;
            }
        }
        // Whether the demo user follows fan back is not fixed, so the test later reads that from
        // the world.
        fan = QString::number(followers->front());
        // A fatal failure in SetUp keeps the test body from running, so no test sees an empty
        // followed id.
        ASSERT_FALSE(followed.isEmpty());
        // The profiles must exist before any refresh, because profile and edge dereference the
        // results of Profile::find.
        write([this](StoreContext &context) {
            for (const QString &id : {me, followed, fan})
                Profile::findOrCreateEntityInContext(context, id);
        });
    }

    Profile profile(const QString &id)
    {
        Profile found;
        read([&](StoreContext &context) { found = *Profile::find(context, id); });
        return found;
    }

    std::optional<Relationship> edge(const QString &actor, const QString &recipient)
    {
        std::optional<Relationship> found;
        read([&](StoreContext &context) {
            // Finds the row pointing from actor to recipient by their row ids; both profiles must
            // exist.
            found = Relationship::find(context, Profile::find(context, actor)->rowId,
                                       Profile::find(context, recipient)->rowId);
        });
        return found;
    }

    /// Runs a refresh to its completion; gives the completion's error and how often it came.
    std::pair<OptionalError, int> refresh(const Profile &asked,
                                          qint32 platformValue = qint32(Platform::twitter))
    {
        // Completions go into a shared list, so a second completion arriving later is counted
        // instead of lost.
        auto calls = std::make_shared<QList<OptionalError>>();
        TwitterRelationshipRefresh::updateRelationshipWithPlatform(
            asked, platformValue, profile(me),
            [calls](OptionalError error) { calls->append(std::move(error)); });
        spin([&] {
            // Waits for pending store writes on each spin, so rows written before the completion
            // are visible to the checks.
            DatabaseHelper::store()->waitUntilIdle();
            return !calls->isEmpty();
        });
        // Runs one more virtual second so that a duplicate completion scheduled shortly after the
        // first would still be counted.
        clock->settle(std::chrono::seconds(1));
        return {calls->value(0), int(calls->size())};
    }

    QString me;
    QString followed;
    QString fan;
};

TEST_F(TwitterRelationshipRefreshTest, BothEdgesAreStoredFromTheFriendshipDatedWhenTheRefreshBegan)
{
    // Taken before the refresh starts; the outgoing edge's startDate must equal it exactly.
    const qint64 began = clock->now().toMSecsSinceEpoch();
    const auto [error, calls] = refresh(profile(followed));
    EXPECT_FALSE(error) << error->description.toStdString();
    EXPECT_EQ(calls, 1);
    const sandbox::LogEntry &request = sandbox->log().last();
    EXPECT_EQ(request.path, "/1.1/friendships/show.json");
    EXPECT_EQ(request.queryValue("source_id"), me);
    EXPECT_EQ(request.queryValue("target_id"), followed);
    // The friendship request must carry the signed-in user as source and the refreshed profile as
    // target, with a valid signature.
    EXPECT_EQ(request.verdict, sandbox::SignatureVerdict::Valid);

    const std::optional<Relationship> outgoing = edge(me, followed);
    const std::optional<Relationship> incoming = edge(followed, me);
    ASSERT_TRUE(outgoing);
    ASSERT_TRUE(incoming);
    EXPECT_EQ(outgoing->value, 1);
    EXPECT_EQ(outgoing->startDate, began);
    // The account does not follow back, so the reverse row is stored with value 0 and no start
    // date.
    EXPECT_EQ(incoming->value, 0);
    EXPECT_FALSE(incoming->startDate);

    // A follower who is not followed back: the other way round.
    EXPECT_FALSE(refresh(profile(fan)).first);
    EXPECT_EQ(edge(fan, me)->value, 1);
    // Whether the demo user follows fan is read from the world, so the expected value holds either
    // way.
    EXPECT_EQ(edge(me, fan)->value,
              sandbox->world().follows(sandbox->demoUserId(), fan.toLongLong()) ? 1 : 0);
}

TEST_F(TwitterRelationshipRefreshTest,
       NothingIsAskedForAnotherPlatformAProfileWithoutIdOrWithTwitterSwitchedOff)
{
    // Each of the three skipped cases must complete once with no error, and the checks after them
    // confirm the service was never asked.
    EXPECT_EQ(refresh(profile(followed), 1), std::make_pair(OptionalError(), 1));
    EXPECT_EQ(refresh(Profile {}), std::make_pair(OptionalError(), 1));
    setTwitterSwitchedOff(true);
    EXPECT_EQ(refresh(profile(followed)), std::make_pair(OptionalError(), 1));
    EXPECT_EQ(sandbox->log().count("/1.1/friendships/show.json"), 0);
    EXPECT_FALSE(edge(me, followed));
}

TEST_F(TwitterRelationshipRefreshTest, FailuresReachTheCompletionOnceAndStoreNothing)
{
    struct Case
    {
        const char *name;
        sandbox::Fault fault;
        QString domain;
    };
    // Each fault must reach the completion as an error of its domain: a service error in the API
    // domain, and an unparseable or misshaped body in the JSON domain.
    const Case cases[] = {
        {"Twitter's error", sandbox::Fault::internalError(), TwitterKitAPIErrorDomain},
        {"not JSON", sandbox::Fault::nonJson(), TwitterKitJSONErrorDomain},
        {"JSON of another shape", sandbox::Fault::wrongShape(), TwitterKitJSONErrorDomain},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sandbox->faults().clear();
        sandbox->faults().add(sandbox::FaultRule::always("/1.1/friendships/show.json", c.fault));
        const auto [error, calls] = refresh(profile(followed));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain, c.domain);
        EXPECT_EQ(calls, 1);
        // A failed refresh writes neither direction.
        EXPECT_FALSE(edge(me, followed));
        EXPECT_FALSE(edge(followed, me));
    }

    // An empty body is no error, and no answer either.
    sandbox->faults().clear();
    sandbox->faults().add(sandbox::FaultRule::always("/1.1/friendships/show.json", sandbox::Fault::empty()));
    // An empty body completes once without an error, yet no row is written.
    EXPECT_EQ(refresh(profile(followed)), std::make_pair(OptionalError(), 1));
    EXPECT_FALSE(edge(me, followed));
}

} // namespace
