/*
 * Tests the fan ranking, the activity scoring that feeds it, and the spammer filter value of
 * FanManager, over a store filled by the RankingTest helpers. Each ranking test adds profiles and
 * fan rows scored for `reference`, then reads them back through rank(), which runs a FanRanking
 * for that account with the given criteria. The answer holds the visible rows in rank order and a
 * count of every matching fan. The scoring tests run ActivityScoring inside a write and then check
 * the stored current and previous scores. The last test builds a FanManager over a fixed remote
 * configuration and needs no store.
 */
#include "core/config/remote_configuration.h"
#include "ranking_fixture.h"
#include "social/rankings/activity_scoring.h"
#include "social/rankings/fan_manager.h"
#include "social/rankings/fan_ranking.h"
#include "twitter_client_fixture.h"

using namespace velmorant;
using velmorant::test::PostSpec;
using velmorant::test::RankingTest;

class FanRankingTest : public RankingTest
{
public:
    // Runs the fetch inside a read context. `visible` caps only the rows, never answer.count. The
    // tests pass 0 and expect every matching row, so 0 leaves the rows uncapped.
    FanRanking::Answer rank(FanCriteria criteria, int visible)
    {
        return read([&](StoreContext &c) { return FanRanking(reference, criteria).fetch(c, visible); });
    }
    // Flattens an answer to its profile ids in rank order, so a whole listing can be compared in
    // one assertion.
    static QStringList ids(const FanRanking::Answer &answer)
    {
        QStringList list;
        for (const RankedFan &row : answer.rows)
            list.append(row.profile.profileID);
        return list;
    }
};

TEST_F(FanRankingTest, VisibleRowsCountsAndTheRankGapOfAClimbingFan)
{
    // 25 fans; before, fan "f07" was 7th; now it is 3rd. Everyone else keeps their order.
    QList<QString> previousOrder;
    for (int i = 1; i <= 25; ++i)
        previousOrder.append(QString("f%1").arg(i, 2, 10, QChar('0')));
    QList<QString> currentOrder = previousOrder;
    // Takes f07 from index 6 to index 2 and shifts f03 to f06 down one place each, so f07 climbs
    // four ranks and four fans fall one rank.
    currentOrder.move(6, 2);
    for (int i = 0; i < 25; ++i) {
        const QString id = currentOrder[i];
        // Current score is 100 minus the new index and previous score is 100 minus the old index.
        // For example f07 goes from 94 (7th) to 98 (3rd), and every score stays distinct.
        addFan(addProfile(id), float(100 - i), float(100 - previousOrder.indexOf(id)));
    }
    addFan(addProfile("gone"), 0, 50); // left the ranking: not counted, not listed

    const FanRanking::Answer answer = rank({}, 10);
    EXPECT_EQ(answer.count, 25);
    ASSERT_EQ(answer.rows.size(), 10);
    EXPECT_EQ(answer.rows[2].profile.profileID, "f07");
    EXPECT_EQ(answer.rows[2].fan.rank, 3);
    // The gap is the previous rank minus the current rank: 7 - 3 = 4. A climb is positive and a
    // fall is negative.
    EXPECT_EQ(answer.rows[2].fan.rankGap, 4);
    EXPECT_EQ(answer.rows[3].fan.rankGap, -1); // f03 fell from 3rd to 4th
    EXPECT_EQ(answer.rows[0].fan.rankGap, 0);

    const FanRanking::Answer climbing = rank(FanCriteria().add("Climbing"), 10);
    EXPECT_EQ(ids(climbing), QStringList {"f07"});
    EXPECT_EQ(climbing.count, 1);
    // Inside a filtered answer the rank counts from 1 again, though f07 is 3rd over all fans.
    EXPECT_EQ(climbing.rows[0].fan.rank, 1);
    const FanRanking::Answer falling = rank(FanCriteria().add("Falling"), 2);
    // Only f03 to f06 fell, so the count is 4, while `visible` = 2 returns only the first two of
    // them.
    EXPECT_EQ(falling.count, 4);
    EXPECT_EQ(ids(falling), (QStringList {"f03", "f04"}));
}

TEST_F(FanRankingTest, TiesOrderByTheAccountIdAsText)
{
    addFan(addProfile("10"), 5);
    addFan(addProfile("9"), 5);
    addFan(addProfile("11"), 6);
    // "11" leads on its score of 6. With equal scores of 5, "9" is listed before "10", which is
    // descending order of the id text. The relationship test's equal-score listing follows the
    // same order.
    EXPECT_EQ(ids(rank({}, 0)), (QStringList {"11", "9", "10"}));
}

TEST_F(FanRankingTest, WithoutPreviousScoresThereIsNoGapAndNoMovement)
{
    // A previous score of 0 still gives this fan no rank gap, and neither fan counts as falling.
    addFan(addProfile("1"), 5, 0);
    addFan(addProfile("2"), 4);
    const FanRanking::Answer all = rank({}, 0);
    EXPECT_EQ(all.rows[0].fan.rankGap, std::nullopt);
    const FanRanking::Answer falling = rank(FanCriteria().add("Falling"), 10);
    EXPECT_TRUE(falling.rows.isEmpty());
    EXPECT_EQ(falling.count, 0);
    EXPECT_EQ(rank(FanCriteria().add("New"), 10).count, 1);
}

TEST_F(FanRankingTest, RelationshipFilters)
{
    const RowId mutual = addProfile("mutual");
    const RowId follower = addProfile("follower");
    const RowId followed = addProfile("followed");
    const RowId stranger = addProfile("stranger");
    for (const RowId fan : {mutual, follower, followed, stranger})
        addFan(fan, 1);
    follow(mutual, reference);
    follow(reference, mutual);
    follow(follower, reference);
    follow(reference, followed);
    write([&](StoreContext &c) { // an ended follow counts as none
        c.execute("INSERT INTO relationship(actor, recipient, value) VALUES (?, ?, 0)", stranger, reference);
    });
    const struct
    {
        const char *value;
        QStringList fans;
    } cases[] = {
        {"All", {"stranger", "mutual", "follower", "followed"}},
        {"Followers", {"mutual", "follower"}},
        {"Mutual", {"mutual"}},
        {"FollowersNotFollowing", {"follower"}},
        {"FollowingNotFollowers", {"followed"}},
        {"None", {"stranger"}},
    };
    // Every fan scores 1, so each listing follows the id-text tie order, with "stranger" first.
    for (const auto &c : cases)
        EXPECT_EQ(ids(rank(FanCriteria().add(c.value), 0)), c.fans) << c.value;
    // No account is both mutual and unrelated, so combining the two values matches nobody.
    EXPECT_EQ(rank(FanCriteria().add("Mutual").add("None"), 0).count, 0);
}

TEST_F(FanRankingTest, ScoringWeighsRetweetsAndMentionsByAgeAndSkipsTheAccountItself)
{
    const QDateTime now(QDate(2026, 5, 10), QTime(12, 0), Qt::UTC);
    const RowId a = addProfile("a");
    const RowId b = addProfile("b");
    const RowId old = addProfile("old");
    // After scoring, the row keeps 7 as its previous score and gets 0 as its current one. It then
    // drops out of rank() but is still stored.
    const RowId old0 = addFan(old, 7); // not seen again: previous 7, score 0
    const RowId b0 = addFan(b, 3); // seen again: previous 3
    write([&](StoreContext &c) {
        ContentItem mine;
        mine.contentItemID = "m1";
        mine.actor = reference;
        mine.createdDate = toStoreDate(now.addDays(-3));
        mine.save(c);
        auto tweet = [&](const char *id, RowId author, QDateTime when, std::optional<RowId> source) {
            ContentItem t;
            t.contentItemID = id;
            t.actor = author;
            t.createdDate = toStoreDate(when);
            t.sharedSource = source;
            t.save(c);
            return t.rowId;
        };
        const RowId mention = tweet("t1", a, now.addDays(-1), std::nullopt);
        Tag {0, mention, 0, a, reference}.save(c);
        tweet("t2", b, now, mine.rowId);
        // The account's own retweet and its own mention count for nothing.
        tweet("t3", reference, now, mine.rowId);
        const RowId self = tweet("t4", reference, now, std::nullopt);
        Tag {0, self, 0, reference, reference}.save(c);
        // The result is 2, for fans a and b. The reference account's retweet t3 and its
        // self-mention t4 create no fan.
        EXPECT_EQ(ActivityScoring::scoreFans(c, reference, toStoreDate(now), now), 2);
    });
    const FanRanking::Answer answer = rank({}, 0);
    ASSERT_EQ(answer.rows.size(), 2);
    EXPECT_EQ(answer.rows[0].profile.profileID, "a");
    // A mention one day old: weight 2.2 scaled by the age factor 0.961. b's retweet made at `now`
    // keeps its full 1.2.
    EXPECT_NEAR(answer.rows[0].fan.activityIndex, 2.2 * 0.961, 0.001);
    // -1 marks a fan row first created by this scoring pass.
    EXPECT_EQ(answer.rows[0].fan.previousActivityIndex, -1);
    EXPECT_EQ(answer.rows[0].fan.lastUpdateDate, toStoreDate(now));
    EXPECT_FLOAT_EQ(answer.rows[1].fan.activityIndex, 1.2f);
    EXPECT_EQ(answer.rows[1].fan.rowId, b0);
    EXPECT_EQ(answer.rows[1].fan.previousActivityIndex, 3);
    const Fan oldFan = *read([&](StoreContext &c) { return Fan::fetch(c, old0); });
    EXPECT_EQ(oldFan.activityIndex, 0);
    EXPECT_EQ(oldFan.previousActivityIndex, 7);
}

TEST_F(FanRankingTest, TweetScoresReplaceTheOldOnesAndNewRowsStayNew)
{
    const QDateTime now(QDate(2026, 5, 10), QTime(12, 0), Qt::UTC);
    const RowId existing = addPost({"today", now, 0, std::nullopt, 4, 2, 10, 2, 3});
    // Rows after this mark are the ones scoreContentItems treats as new. So `fresh` keeps -1 as
    // its previous score, while `existing` has its earlier score moved to previous.
    const RowId lastBefore = read([](StoreContext &c) { return ActivityScoring::lastTopElementRow(c); });
    const RowId fresh = addPost({"old", now.addDays(-400), 0, std::nullopt, 0, -1, 10, 2, 3});
    write([&](StoreContext &c) { ActivityScoring::scoreContentItems(c, reference, lastBefore, now); });
    const auto row = [&](RowId id) {
        return *read([&](StoreContext &c) { return TopContentItem::fetch(c, id); });
    };
    EXPECT_FLOAT_EQ(row(existing).activityIndex, 15.5f);
    EXPECT_EQ(row(existing).previousActivityIndex, 4);
    // The same counts as `existing` but 400 days older, so the 15.5 is scaled by about 0.0033.
    EXPECT_NEAR(row(fresh).activityIndex, 15.5 * 0.0033, 1e-5);
    EXPECT_EQ(row(fresh).previousActivityIndex, -1);
}

TEST(FanManagerSpammers, TheSpammerValueTakesTheConfiguredThresholdAndNoFilterOffersIt)
{
    const struct
    {
        const char *configured; // none: the in-code default
        double threshold;
    } cases[] = {{nullptr, 2}, {"3.5", 3.5}, {"lots", 2}};
    for (const auto &c : cases) {
        auto service = std::make_shared<velmorant::test::FixedRemoteConfig>();
        if (c.configured)
            service->set(QStringLiteral("spamScoreThreshold"), QString::fromLatin1(c.configured));
        auto configuration = std::make_shared<RemoteConfiguration>(service, QStringLiteral("1.0.0"));
        FanManager fans(configuration);
        fans.setPlatform(3);
        const std::shared_ptr<TopElementFilterValue> spammer = fans.spammerFilterValue();
        ASSERT_TRUE(spammer);
        EXPECT_EQ(spammer->name, QStringLiteral("Spammer"));
        EXPECT_EQ(spammer->predicate,
                  (TopElementPredicate {QStringLiteral("profile.spamScore >= %@"), {c.threshold}}))
            << (c.configured ? c.configured : "default");
        // The manager is expected to have no delegate here, and the loop below checks that no
        // offered filter lists the Spammer value.
        EXPECT_FALSE(fans.delegate());
        for (const auto &filter : fans.filters())
            for (const auto &value : filter->values)
                EXPECT_NE(value->name, QStringLiteral("Spammer")) << filter->name.toStdString();
    }
}
