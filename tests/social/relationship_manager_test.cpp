#include "core/errors/app_error.h"
#include "core/statistics/statistics_manager.h"
#include "core/utils/platform_kind.h"
#include "engine_fixture.h"
#include "platform/twitterkit/twitter_kit_errors.h"
#include "social/relationships/relationship_filter_value.h"
#include "social/relationships/relationship_manager.h"
#include "social/relationships/relationship_manager_twitter.h"
#include "social/relationships/relationship_time_frames.h"
#include "social/twitter/twitter_user_lookup.h"

#include <QSet>

using namespace velmorant;
using Kind = RelationshipFilter::Kind;

namespace {

const QString FollowerIdsPath = QStringLiteral("/1.1/followers/ids\\.json");

/// The Twitter half with small pages (the demo account's 1,200 followers come in 5 pages), whose save of a
/// chosen follower page fails, and which keeps the error its last download ended with.
class TestRelationshipHalf : public RelationshipManagerTwitter
{
public:
    TestRelationshipHalf() { idsPageSize = 250; }

    std::optional<int> failFollowerPage;
    std::atomic<int> followerPagesSeen {0};
    /// The store goes away as the download ends, before the manager hears of it.
    bool closeStoreAtCompletion = false;
    OptionalError lastError; // main thread

    void downloadDataWithProfile(const Profile &profile, ProgressHandler progressHandler,
                                 CompletionHandler completionHandler) override
    {
        RelationshipManagerTwitter::downloadDataWithProfile(
            profile, std::move(progressHandler),
            [this, completionHandler = std::move(completionHandler)](OptionalError error, bool isFatal) {
                lastError = error;
                if (closeStoreAtCompletion)
                    DatabaseHelper::cleanUp();
                completionHandler(std::move(error), isFatal);
            });
    }

protected:
    void saveResultWithRequest(const TwitterRequest &request, const QJsonDocument &result,
                               StoreContext &context) override
    {
        if (request.type == TwitterRequest::followers && ++followerPagesSeen == failFollowerPage)
            throw std::runtime_error("the page cannot be stored");
        RelationshipManagerTwitter::saveResultWithRequest(request, result, context);
    }
};

struct Answer
{
    std::optional<QList<Relationship>> rows;
    qint64 total = 0;
    OptionalError error;
};

class RelationshipManagerTest : public test::EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        manager.setConfiguration(std::make_shared<RemoteConfiguration>(config, QStringLiteral("1.0.0")));
        manager.setPlatform(qint32(Platform::twitter));
        manager.setManagerPlatform(twitterHalf);
    }

    /// Runs a list request to its answer.
    Answer request(bool forceRefresh, const TopElementFilterValueList &filters = {}, int limit = 0,
                   RelationshipManager::QueryType type = RelationshipManager::QueryType::followers)
    {
        auto answers = std::make_shared<QList<Answer>>();
        manager.getRelationships(
            type, reference, forceRefresh, filters, std::nullopt, limit,
            [answers](std::optional<QList<Relationship>> rows, qint64 total, OptionalError error) {
                answers->append({std::move(rows), total, std::move(error)});
            });
        spin([&] { return !answers->isEmpty(); });
        drain();
        EXPECT_EQ(answers->size(), 1);
        return answers->value(0);
    }

    /// A download to its end, as the followers screen asks for it.
    Answer download()
    {
        twitterHalf->followerPagesSeen = 0;
        return request(true);
    }

    /// The followers the service lists now (suspended and deleted accounts are left out of the ids).
    QSet<QString> followersNow()
    {
        QSet<QString> ids;
        for (const qint64 id : *sandbox->world().graph().list(sandbox->demoUserId(),
                                                              sandbox::FollowGraph::Direction::Followers)) {
            if (sandbox->world().isVisible(id))
                ids.insert(QString::number(id));
        }
        return ids;
    }

    qint64 count(StoreContext &context, platform::Sql sql)
    {
        return context.scalar<qint64>(sql, reference.rowId).value_or(-1);
    }

    qint64 lostFollowers()
    {
        qint64 lost = 0;
        read([&](StoreContext &c) {
            lost = count(c, "SELECT count(*) FROM relationship WHERE recipient = ? AND value = 0");
        });
        return lost;
    }

    /// The error of the newest download record of the reference profile.
    std::optional<qint16> lastRecordError()
    {
        std::optional<qint16> error;
        read([&](StoreContext &c) {
            error = c.scalar<qint16>(
                "SELECT error FROM analytics WHERE event_type = 21 AND reference_profile = ?"
                " ORDER BY id DESC LIMIT 1",
                reference.rowId);
        });
        return error;
    }

    QSet<QString> tile(const QDateTime &since, Kind kind)
    {
        const qint64 total = manager.getRelationshipsWithoutRefresh(
            {makeRelationshipFilterValue(since, kind)}, std::nullopt, 0);
        QSet<QString> ids;
        read([&](StoreContext &context) {
            const QList<Relationship> rows
                = RelationshipQuery(reference.rowId, RelationshipDirection::followers,
                                    RelationshipFilter {kind, since.toMSecsSinceEpoch()})
                      .fetch(context, 100000);
            for (const Relationship &edge : rows)
                ids.insert(Profile::fetch(context, edge.actor)->profileID);
        });
        EXPECT_EQ(total, ids.size());
        return ids;
    }

    /// The user look-ups the service received (the own profile's request is a GET of the same path).
    qsizetype lookUps() const
    {
        qsizetype posts = 0;
        for (const sandbox::LogEntry *entry : sandbox->log().matching(TwitterUserLookup::Path))
            posts += entry->method == QLatin1String("POST") ? 1 : 0;
        return posts;
    }

    /// The accounts the user follows, as the service lists them.
    qsizetype followedNow()
    {
        qsizetype visible = 0;
        for (const qint64 id :
             *sandbox->world().graph().list(sandbox->demoUserId(), sandbox::FollowGraph::Direction::Friends))
            visible += sandbox->world().isVisible(id) ? 1 : 0;
        return visible;
    }

    void resetRateLimits()
    {
        TwitterManager &twitter = TwitterManager::sharedInstance();
        twitter.setRateLimitRemaining(
            QList<qint64>(TwitterRateLimits::SlotCount, TwitterRateLimits::Unlimited));
        twitter.setRateLimitNextResetDate(
            QList<QDateTime>(TwitterRateLimits::SlotCount, TwitterRateLimits::distantPast()));
    }

    RelationshipManager manager;
    std::shared_ptr<TestRelationshipHalf> twitterHalf = std::make_shared<TestRelationshipHalf>();
};

} // namespace

TEST_F(RelationshipManagerTest, FirstRunStoresEveryEdgeWithoutStartAndLaterRunsGiveEachTimeFrameItsTiles)
{
    const QSet<QString> s1 = followersNow();
    const Answer first = download();
    EXPECT_FALSE(first.error);
    EXPECT_FALSE(first.rows);
    EXPECT_EQ(first.total, s1.size());
    EXPECT_EQ(sandbox->log().count(FollowerIdsPath), 5);
    read([&](StoreContext &c) {
        EXPECT_EQ(count(c, "SELECT count(*) FROM relationship WHERE recipient = ?1 AND value = 1"),
                  s1.size());
        EXPECT_EQ(count(c, "SELECT count(*) FROM relationship WHERE actor = ?1 AND value = 1"),
                  followedNow());
        EXPECT_EQ(count(c,
                        "SELECT count(*) FROM relationship WHERE (actor = ?1 OR recipient = ?1)"
                        " AND start_date IS NOT NULL"),
                  0);
    });
    EXPECT_TRUE(twitterHalf->isFirstTime());

    // 20 days later: 40 leave, 30 arrive; the user unfollows one account. 7 days later: 10 more leave,
    // 15 of those who left come back, 20 arrive.
    const qint64 me = sandbox->demoUserId();
    const qint64 unfollowed
        = sandbox->world().graph().list(me, sandbox::FollowGraph::Direction::Friends)->front();
    clock->advance(std::chrono::hours(24 * 20));
    sandbox->world().churnFollowers(me, {30, 40, 0});
    sandbox->world().graph().unfollow(me, unfollowed);
    const QSet<QString> s2 = followersNow();
    EXPECT_FALSE(download().error);
    EXPECT_FALSE(twitterHalf->isFirstTime());
    clock->advance(std::chrono::hours(24 * 7));
    sandbox->world().churnFollowers(me, {20, 10, 15});
    const QSet<QString> s3 = followersNow();
    EXPECT_FALSE(download().error);

    // The frames start at the two earlier downloads: 7 days (the second), 30 days (the first).
    const QList<RelationshipTimeFrame> frames = RelationshipTimeFrames::build(
        StatisticsManager::relationshipDownloadDates(reference.rowId), clock->now());
    ASSERT_EQ(frames.size(), 2);
    EXPECT_EQ(frames[0].days, 7);
    EXPECT_EQ(frames[1].days, 30);
    const QDateTime sinceSecond = frames[0].date;
    const QDateTime sinceFirst = frames[1].date;

    const QSet<QString> everSeen = s1 | s2 | s3;
    EXPECT_EQ(tile(sinceFirst, Kind::started), everSeen - s1);
    EXPECT_EQ(tile(sinceFirst, Kind::lost), (s1 | s2) - s3);
    EXPECT_EQ(tile(sinceFirst, Kind::recovered), (s1 & s3) - s2);
    EXPECT_EQ(tile(sinceSecond, Kind::started), s3 - s1 - s2);
    EXPECT_EQ(tile(sinceSecond, Kind::lost), s2 - s3);
    EXPECT_EQ(tile(sinceSecond, Kind::recovered), (s1 & s3) - s2);
    EXPECT_EQ(tile(sinceFirst, Kind::all), s3);
    EXPECT_FALSE(tile(sinceFirst, Kind::recovered).isEmpty());

    // Only followers are marked lost: the account the user unfollowed keeps its edge.
    read([&](StoreContext &c) {
        const Profile gone = *Profile::find(c, QString::number(unfollowed));
        EXPECT_TRUE(gone.isFollowedBy(reference, c));
    });
}

TEST_F(RelationshipManagerTest, ARunCutShortMarksNobodyLostAndRecordsWhy)
{
    ASSERT_FALSE(download().error);
    ASSERT_EQ(lastRecordError(), std::nullopt);
    // From now on every run misses these followers: a complete run would mark them lost.
    sandbox->world().churnFollowers(sandbox->demoUserId(), {0, 60, 0});

    qint64 followerEdges = 0;
    read([&](StoreContext &c) {
        followerEdges = count(c, "SELECT count(*) FROM relationship WHERE recipient = ?");
    });

    // A page that cannot be read fails as a whole: an id Twitter would never send, or a page without
    // its cursor, ends the run as surely as a 500. Each such page says it is the last one.
    const auto page = [](const char *body) {
        return sandbox::Fault::replacedBody(body);
    };
    struct Case
    {
        const char *name;
        std::optional<sandbox::Fault> fault;
        bool failSave = false;
        bool softTimeOut = false;
        qint16 recordError = 1;
        bool unreadable = false;
    };
    const Case cases[] = {
        {"500", sandbox::Fault::internalError()},
        {"429 with code 88", sandbox::Fault::rateLimited(), false, false, 88},
        {"truncated body", sandbox::Fault::truncated()},
        {"failed save", std::nullopt, true},
        {"soft time-out", sandbox::Fault::latency(std::chrono::seconds(70)), false, true},
        {"the page inside an array", sandbox::Fault::wrongShape(), false, false, 1, true},
        {"no next_cursor_str", page(R"({"ids":[1],"next_cursor":0,"previous_cursor_str":"0"})"), false, false,
         1, true},
        {"a fractional id", page(R"({"ids":[1,1.5],"next_cursor_str":"0"})"), false, false, 1, true},
        {"an id with an exponent", page(R"({"ids":[1,1e300],"next_cursor_str":"0"})"), false, false, 1, true},
        {"an id past 64 bits", page(R"({"ids":[1,12345678901234567890],"next_cursor_str":"0"})"), false,
         false, 1, true},
        {"a negative id", page(R"({"ids":[1,-5],"next_cursor_str":"0"})"), false, false, 1, true},
        {"id 0", page(R"({"ids":[1,0],"next_cursor_str":"0"})"), false, false, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sandbox->faults().clear();
        sandbox->log().clear();
        resetRateLimits();
        clock->advance(std::chrono::hours(1));
        if (c.fault)
            sandbox->faults().add(sandbox::FaultRule::onNth(FollowerIdsPath, 3, *c.fault));
        twitterHalf->failFollowerPage = c.failSave ? std::optional(3) : std::nullopt;
        twitterHalf->followerPagesSeen = 0;

        auto answers = std::make_shared<QList<Answer>>();
        manager.getRelationships(
            RelationshipManager::QueryType::followers, reference, true, {}, std::nullopt, 0,
            [answers](std::optional<QList<Relationship>> rows, qint64 total, OptionalError error) {
                answers->append({std::move(rows), total, std::move(error)});
            });
        if (c.softTimeOut) {
            // Page 3 is on its way when the first time-out stops the paging; it arrives before the second.
            spin([&] { return sandbox->log().count(FollowerIdsPath) == 3; });
            clock->advance(std::chrono::seconds(61));
            clock->advance(std::chrono::seconds(10));
        }
        spin([&] { return !answers->isEmpty(); });
        drain();
        ASSERT_EQ(answers->size(), 1);
        EXPECT_FALSE(answers->first().error && answers->first().total == 0);
        EXPECT_EQ(sandbox->log().count(FollowerIdsPath), 3);
        EXPECT_EQ(lostFollowers(), 0);
        EXPECT_EQ(lastRecordError(), c.recordError);
        read([&](StoreContext &context) {
            EXPECT_EQ(count(context, "SELECT count(*) FROM relationship WHERE recipient = ?"), followerEdges);
        });
        // The list shows no sign of the failure, but the download's completion carries it, not fatal; a
        // time-out is no error.
        ASSERT_EQ(twitterHalf->lastError.has_value(), !c.softTimeOut);
        if (c.unreadable) {
            EXPECT_EQ(twitterHalf->lastError->domain, platform::TwitterKitJSONErrorDomain);
        }
        if (twitterHalf->lastError) {
            EXPECT_EQ(twitterHalf->lastError->userInfo.value(QStringLiteral("com.kelvor:ErrorQueryKey")),
                      QStringLiteral("Followers"));
        }
    }

    // The third page dropped at the rate gate: a rate-limited run.
    sandbox->faults().clear();
    resetRateLimits();
    QList<qint64> remaining(TwitterRateLimits::SlotCount, TwitterRateLimits::Unlimited);
    remaining[TwitterRequest::followers] = 2;
    TwitterManager::sharedInstance().setRateLimitRemaining(remaining);
    QList<QDateTime> resets(TwitterRateLimits::SlotCount, TwitterRateLimits::distantPast());
    resets[TwitterRequest::followers] = clock->now().addSecs(900);
    TwitterManager::sharedInstance().setRateLimitNextResetDate(resets);
    sandbox->log().clear();
    EXPECT_FALSE(download().error);
    EXPECT_EQ(sandbox->log().count(FollowerIdsPath), 2);
    EXPECT_EQ(lostFollowers(), 0);
    EXPECT_EQ(lastRecordError(), 88);
    EXPECT_FALSE(twitterHalf->lastError) << "a request dropped at the rate gate is no error";

    // A complete run then marks the 60 lost.
    resetRateLimits();
    clock->advance(std::chrono::hours(1));
    EXPECT_FALSE(download().error);
    EXPECT_EQ(lostFollowers(), 60);
    EXPECT_EQ(lastRecordError(), std::nullopt);
}

TEST_F(RelationshipManagerTest, UntilARunCompletesEveryDownloadIsAFirstOne)
{
    // The first run stops at the gate after two pages: no complete run yet.
    QList<qint64> remaining(TwitterRateLimits::SlotCount, TwitterRateLimits::Unlimited);
    remaining[TwitterRequest::followers] = 2;
    TwitterManager::sharedInstance().setRateLimitRemaining(remaining);
    QList<QDateTime> resets(TwitterRateLimits::SlotCount, TwitterRateLimits::distantPast());
    resets[TwitterRequest::followers] = clock->now().addSecs(900);
    TwitterManager::sharedInstance().setRateLimitNextResetDate(resets);
    EXPECT_FALSE(download().error);
    EXPECT_EQ(lastRecordError(), 88);

    // The next run sees the remaining long-standing followers for the first time: no start date either.
    resetRateLimits();
    clock->advance(std::chrono::hours(1));
    EXPECT_FALSE(download().error);
    EXPECT_TRUE(twitterHalf->isFirstTime());
    read([&](StoreContext &c) {
        EXPECT_EQ(
            count(c, "SELECT count(*) FROM relationship WHERE recipient = ?1 AND start_date IS NOT NULL"), 0);
        EXPECT_EQ(count(c, "SELECT count(*) FROM relationship WHERE recipient = ?1"), followersNow().size());
    });
}

TEST_F(RelationshipManagerTest, ListsComeFromTheStoreWithoutADownloadUnlessOneIsDue)
{
    ASSERT_FALSE(download().error);
    const qsizetype requests = sandbox->log().size();

    // Not forced, same profile: from the store, with no request but the look-up of the page's profiles.
    const Answer counts = request(false);
    EXPECT_FALSE(counts.rows);
    EXPECT_EQ(counts.total, followersNow().size());
    const Answer page
        = request(false, {makeRelationshipFilterValue(clock->now().addDays(-1), Kind::all)}, 100);
    ASSERT_TRUE(page.rows);
    EXPECT_EQ(page.rows->size(), 100);
    EXPECT_EQ(page.total, followersNow().size());
    EXPECT_FALSE(page.error);
    EXPECT_EQ(sandbox->log().count(FollowerIdsPath), 5);
    // One look-up of the 100 followers: the own profile at the other end of every edge is fresh.
    EXPECT_EQ(lookUps(), 1);
    EXPECT_EQ(sandbox->log().size(), requests + 1);
    read([&](StoreContext &c) {
        for (const Relationship &edge : *page.rows)
            EXPECT_TRUE(Profile::fetch(c, edge.actor)->username.has_value());
    });

    // The same list again: its profiles are fresh, nothing is looked up.
    request(false, {makeRelationshipFilterValue(clock->now().addDays(-1), Kind::all)}, 100);
    EXPECT_EQ(sandbox->log().size(), requests + 1);

    // The page's accounts are no longer on Twitter: the look-up answers 404 with code 17, and the page
    // comes without an error.
    write([&](StoreContext &c) {
        c.execute("UPDATE profile SET username = NULL WHERE id IN (SELECT actor FROM relationship WHERE "
                  "recipient = ?)",
                  reference.rowId);
    });
    read([&](StoreContext &c) {
        for (const Relationship &edge : *page.rows)
            sandbox->world().setDeleted(Profile::fetch(c, edge.actor)->profileID.toLongLong(), true);
    });
    sandbox->log().clear();
    const Answer deleted
        = request(false, {makeRelationshipFilterValue(clock->now().addDays(-1), Kind::all)}, 100);
    EXPECT_FALSE(deleted.error);
    ASSERT_TRUE(deleted.rows);
    EXPECT_EQ(*deleted.rows, *page.rows);
    ASSERT_EQ(lookUps(), 1);
    EXPECT_EQ(sandbox->log().last().status, 404);

    // After a new platform the same request downloads.
    manager.setPlatform(qint32(Platform::twitter));
    manager.setManagerPlatform(twitterHalf);
    sandbox->log().clear();
    request(false);
    EXPECT_EQ(sandbox->log().count(FollowerIdsPath), 5);
}

TEST_F(RelationshipManagerTest, APageOfAStoppedDownloadIsSavedUnderTheAccountThatAskedForIt)
{
    // The demo account's second page is on its way when a download for another account takes over.
    const qint64 otherId
        = sandbox->world().addAccount({QStringLiteral("other"), QStringLiteral("Other"), 300});
    Profile other;
    write(
        [&](StoreContext &c) { other = Profile::findOrCreateEntityInContext(c, QString::number(otherId)); });
    sandbox->faults().add(
        sandbox::FaultRule::onNth(FollowerIdsPath, 2, sandbox::Fault::latency(std::chrono::seconds(5))));

    auto answers = std::make_shared<int>(0);
    const auto counted = [answers](std::optional<QList<Relationship>>, qint64, OptionalError) {
        ++*answers;
    };
    manager.getRelationships(RelationshipManager::QueryType::followers, reference, true, {}, std::nullopt, 0,
                             counted);
    ASSERT_TRUE(
        spin([&] { return sandbox->requestsInFlight() == 1 && sandbox->log().count(FollowerIdsPath) == 2; }));
    manager.getRelationships(RelationshipManager::QueryType::followers, other, true, {}, std::nullopt, 0,
                             counted);
    ASSERT_TRUE(spin([&] { return *answers == 2; }));
    clock->advance(std::chrono::seconds(5));
    ASSERT_TRUE(spin([&] { return twitterHalf->runningRequestCount() == 0; }));
    drain();

    // Each account's edges are those of the pages asked for it: all of the other account's followers, and
    // the demo account's first two pages.
    const auto listed = [&](qint64 user, qsizetype first) {
        QSet<QString> ids;
        const auto list = sandbox->world().graph().list(user, sandbox::FollowGraph::Direction::Followers);
        for (qsizetype i = 0; i < std::min(first, qsizetype(list->size())); ++i) {
            if (sandbox->world().isVisible((*list)[i]))
                ids.insert(QString::number((*list)[i]));
        }
        return ids;
    };
    const auto stored = [&](const Profile &account) {
        QSet<QString> ids;
        read([&](StoreContext &c) {
            for (const Relationship &edge :
                 RelationshipQuery(account.rowId, RelationshipDirection::followers).fetch(c, 100000))
                ids.insert(Profile::fetch(c, edge.actor)->profileID);
        });
        return ids;
    };
    EXPECT_EQ(stored(other), listed(otherId, 300));
    EXPECT_EQ(stored(reference), listed(sandbox->demoUserId(), 2 * 250));
}

TEST_F(RelationshipManagerTest, AStoreThatCannotBeReadIsReportedNotShownAsAnEmptyList)
{
    twitterHalf->closeStoreAtCompletion = true;
    const Answer downloaded = download();
    ASSERT_TRUE(downloaded.error);
    EXPECT_EQ(downloaded.error->code, AppErrorCode::database);
    EXPECT_FALSE(downloaded.rows);

    const Answer fromStore = request(false, {}, 100);
    ASSERT_TRUE(fromStore.error);
    EXPECT_EQ(fromStore.error->code, AppErrorCode::database);
    EXPECT_FALSE(fromStore.rows);
}

TEST(RelationshipIdPages, ReadIdsAsTwitterSendsThemAndRefuseAnyPageWithAnotherId)
{
    const auto read = [](const char *json) {
        return RelationshipManagerTwitter::idsOfPage(QJsonDocument::fromJson(json));
    };
    EXPECT_EQ(read(R"({"ids":[1,9223372036854775807,1234567890123456789],"next_cursor_str":"0"})"),
              (QList<qint64> {1, 9223372036854775807LL, 1234567890123456789LL}));
    EXPECT_EQ(read(R"({"ids":["1","9223372036854775807"],"next_cursor_str":"1489467234237774933"})"),
              (QList<qint64> {1, 9223372036854775807LL}));
    EXPECT_EQ(read(R"({"ids":[],"next_cursor_str":"0"})"), QList<qint64>());

    const char *refused[] = {
        R"([{"ids":[1],"next_cursor_str":"0"}])",
        R"({"next_cursor_str":"0"})",
        R"({"ids":{},"next_cursor_str":"0"})",
        R"({"ids":[1]})",
        R"({"ids":[1],"next_cursor":0})",
        R"({"ids":[1],"next_cursor_str":0})",
        R"({"ids":[1],"next_cursor_str":""})",
        R"({"ids":[1.5],"next_cursor_str":"0"})",
        R"({"ids":[1e300],"next_cursor_str":"0"})",
        R"({"ids":[12345678901234567890],"next_cursor_str":"0"})",
        R"({"ids":[9223372036854775808],"next_cursor_str":"0"})",
        R"({"ids":[-5],"next_cursor_str":"0"})",
        R"({"ids":[0],"next_cursor_str":"0"})",
        R"({"ids":[null],"next_cursor_str":"0"})",
        R"({"ids":[true],"next_cursor_str":"0"})",
        R"({"ids":["0"],"next_cursor_str":"0"})",
        R"({"ids":["0123"],"next_cursor_str":"0"})",
        R"({"ids":["-5"],"next_cursor_str":"0"})",
        R"({"ids":["+5"],"next_cursor_str":"0"})",
        R"({"ids":["1.5"],"next_cursor_str":"0"})",
        R"({"ids":["1e3"],"next_cursor_str":"0"})",
        R"({"ids":[" 5"],"next_cursor_str":"0"})",
        R"({"ids":[""],"next_cursor_str":"0"})",
        R"({"ids":["9223372036854775808"],"next_cursor_str":"0"})",
        R"({"ids":["12345678901234567890"],"next_cursor_str":"0"})",
    };
    for (const char *json : refused)
        EXPECT_EQ(read(json), std::nullopt) << json;
}
