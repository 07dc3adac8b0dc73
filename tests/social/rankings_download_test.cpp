// The three ranking managers with their Twitter halves against the simulated service, on the virtual
// clock.

#include "core/backend/remote_database_helper.h"
#include "core/utils/calendar.h"
#include "core/utils/utils.h"
#include "engine_fixture.h"
#include "platform/backend/embedded_backend_auth.h"
#include "platform/backend/embedded_realtime_database.h"
#include "platform/foundation/network_error.h"
#include "social/model/top_element.h"
#include "social/rankings/content_item_manager.h"
#include "social/rankings/dashboard_manager.h"
#include "social/rankings/fan_manager.h"
#include "social/rankings/fan_manager_twitter.h"
#include "social/rankings/group_refresh.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>
#include <cmath>

using namespace velmorant;
using namespace velmorant::test;

namespace {

// Filled in one step by the fan callback; done stays false and count stays -1 until that callback
// runs.
struct FanAnswer
{
    QList<RankedFan> fans;
    qint32 count = -1;
    OptionalError error;
    bool done = false;
};

// Same pattern as FanAnswer for the count-only completions of the top tweets.
struct CountAnswer
{
    qint32 count = -1;
    OptionalError error;
    bool done = false;
};

// The fields a fan refresh must not change on the account's own tweets; the defaulted equality
// compares all three.
struct OwnTweet
{
    qint16 type = 0;
    std::optional<RowId> media;
    qint32 likes = 0;
    friend bool operator==(const OwnTweet &, const OwnTweet &) = default;
};

} // namespace

class RankingsDownloadTest : public EngineTest
{
protected:
    // Fewer own tweets: the top tweets and the dashboard page through two timeline pages instead of five,
    // while the fans still reach the caps on retweet and friendship look-ups.
    RankingsDownloadTest() { world.demo.tweets = 150; }

    // All three managers share one RemoteConfiguration and are set to platform 3; the dashboard
    // also uses it as its formula configuration.
    void SetUp() override
    {
        EngineTest::SetUp();
        configuration = std::make_shared<RemoteConfiguration>(config, QStringLiteral("1.0.0"));
        for (TopElementManager *manager :
             std::initializer_list<TopElementManager *> {&fans, &items, &dashboard}) {
            manager->setConfiguration(configuration);
            manager->setPlatform(3);
        }
        dashboard.setFormulaConfiguration(configuration);
    }

    void TearDown() override
    {
        // Answers still on their way (a hung request, pages after a hard stop) reach the halves, which
        // report to their managers: they arrive, as lost connections, before the managers go.
        sandbox->stop();
        // A manager with no platform half of the Twitter type counts as idle.
        const auto idle = [](TopElementManager &manager) {
            const auto half = std::dynamic_pointer_cast<TopElementManagerTwitter>(manager.managerPlatform());
            return !half || half->runningRequestCount() == 0;
        };
        spin([&] { return idle(fans) && idle(items) && idle(dashboard); });
        // Twenty more empty spins let callbacks queued by the last answers run before the base
        // teardown.
        for (int i = 0; i < 20; ++i)
            spin([] { return true; });
        EngineTest::TearDown();
    }

    /// As spin, with room for a whole refresh of the demo account on a loaded machine under a sanitizer.
    bool waitFor(const std::function<bool()> &condition)
    {
        QElapsedTimer guard;
        guard.start();
        while (!condition()) {
            if (guard.elapsed() > 240000) {
                ADD_FAILURE() << "the refresh did not end";
                return false;
            }
            clock->runPending();
            QEventLoop loop;
            QTimer::singleShot(2, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return true;
    }

    // Forces a refresh by default; visible is the number of ranked rows the callback should hand
    // back.
    FanAnswer refreshFans(bool force = true, int visible = 10)
    {
        FanAnswer answer;
        fans.getFansOfProfile(reference, force, {}, std::nullopt, visible,
                              [&](QList<RankedFan> list, qint32 count, OptionalError error) {
                                  answer = {std::move(list), count, std::move(error), true};
                              });
        EXPECT_TRUE(waitFor([&] { return answer.done; }));
        return answer;
    }

    CountAnswer refreshItems()
    {
        CountAnswer answer;
        items.startDownloadWithProfile(reference, [&](qint32 count, OptionalError error) {
            answer = {count, std::move(error), true};
        });
        EXPECT_TRUE(waitFor([&] { return answer.done; }));
        return answer;
    }

    // Snapshot of every content item whose actor is the reference profile, keyed by
    // content_item_id.
    QHash<QString, OwnTweet> ownTweets()
    {
        QHash<QString, OwnTweet> tweets;
        read([&](StoreContext &c) {
            platform::Statement s = c.statement(
                "SELECT content_item_id, content_type, media, like_count FROM content_item WHERE actor = ?");
            s.bindAll(reference.rowId);
            while (s.step())
                tweets.insert(s.text(0),
                              {s.column<qint16>(1), s.column<std::optional<RowId>>(2), s.column<qint32>(3)});
        });
        return tweets;
    }

    /// The fans ranked now, by account id with their scores.
    QList<QPair<QString, float>> fanScores()
    {
        QList<QPair<QString, float>> scores;
        // Reads the current ranking from the store through rankFans, without starting a download.
        for (const RankedFan &row : fans.rankFans({}, std::nullopt, 0).rows)
            scores.append({row.profile.profileID, row.fan.activityIndex});
        return scores;
    }

    QList<QPair<QString, float>> itemScores()
    {
        QList<QPair<QString, float>> scores;
        for (const RankedContentItem &row :
             items.getElementsWithFilters({}, std::nullopt, TopContentItemSortTerm::none, 0).elements)
            scores.append({row.contentItem.contentItemID, row.element.activityIndex});
        return scores;
    }

    // Joins the comma-separated user_id lists of every friendship look-up in log order. For
    // example, requests for "1,2" and then "3" give ["1","2","3"], so a test can slice off the ids
    // of a later refresh by the earlier count.
    QStringList lookedUpIds() const
    {
        QStringList ids;
        for (const sandbox::LogEntry *entry : sandbox->log().matching(QStringLiteral("friendships/lookup")))
            ids += entry->queryValue(QStringLiteral("user_id")).split(u',');
        return ids;
    }

    std::shared_ptr<RemoteConfiguration> configuration;
    FanManager fans;
    ContentItemManager items;
    DashboardManager dashboard;
};

TEST_F(RankingsDownloadTest, FanRefreshRanksLooksUpOnceADayAndLeavesTheOwnTweetsAlone)
{
    // Top tweets run first so the account's own tweets are stored before the fan refresh touches
    // them.
    ASSERT_FALSE(refreshItems().error);
    const QHash<QString, OwnTweet> before = ownTweets();
    ASSERT_FALSE(before.isEmpty());
    // The top tweets store the own profile without its event; the fans' download logs it.
    EXPECT_TRUE(analytics.usage().eventsNamed("a_userProfile").isEmpty());
    // The top tweets leave exactly one history row for the reference profile.
    read([&](StoreContext &c) {
        EXPECT_EQ(c.scalar<qint64>("SELECT count(*) FROM profile_history WHERE profile = ?", reference.rowId),
                  1);
    });

    const FanAnswer first = refreshFans();
    ASSERT_FALSE(first.error);
    EXPECT_EQ(analytics.usage().eventsNamed("a_userProfile").size(), 1);
    EXPECT_GT(first.count, 10);
    // Ten rows because refreshFans asks for ten visible fans by default.
    ASSERT_EQ(first.fans.size(), 10);
    EXPECT_EQ(first.fans[0].fan.rank, 1);
    EXPECT_GE(first.fans[0].fan.activityIndex, first.fans[9].fan.activityIndex);
    EXPECT_EQ(fans.totalCount(), first.count);
    EXPECT_EQ(analytics.usage().eventsNamed("a_velmorantDataParsed").size(), 1);

    // The own tweets come back without entities: their type, media and like counts stay.
    const QHash<QString, OwnTweet> after = ownTweets();
    for (auto it = before.constBegin(); it != before.constEnd(); ++it)
        EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();

    const QStringList firstLookUps = lookedUpIds();
    ASSERT_FALSE(firstLookUps.isEmpty());
    EXPECT_LE(firstLookUps.size(), FanManagerTwitter::maxLookedUpFans);

    // An hour later nobody looked up is looked up again; the ranking compares with the first refresh.
    clock->advance(std::chrono::hours(1));
    const FanAnswer second = refreshFans();
    ASSERT_FALSE(second.error);
    // Keeps only the ids requested by the second refresh.
    const QStringList secondLookUps = lookedUpIds().mid(firstLookUps.size());
    for (const QString &id : secondLookUps)
        EXPECT_FALSE(firstLookUps.contains(id)) << id.toStdString();
    EXPECT_EQ(second.fans[0].fan.rankGap, 0);
    EXPECT_GE(second.fans[0].fan.previousActivityIndex, 0);

    // Answers from the store while nothing is forced.
    const qsizetype requests = sandbox->log().size();
    const FanAnswer stored = refreshFans(false, 5);
    EXPECT_EQ(stored.fans.size(), 5);
    EXPECT_EQ(sandbox->log().size(), requests);
    // Right after the platform is set again, a query refreshes.
    fans.setPlatform(3);
    refreshFans(false, 5);
    EXPECT_GT(sandbox->log().size(), requests);
}

TEST_F(RankingsDownloadTest, ASoftTimeOutEndsPagingButNotTheRetweetsDecidedOnAStoredPage)
{
    // The soft stop comes after one virtual second and the hard stop much later, so only the soft
    // one happens here.
    config->set("firstTimeoutPeriod", "1");
    config->set("secondTimeoutPeriod", "100");
    // Holds back the first page of retweeted tweets for five seconds, longer than the soft
    // time-out.
    sandbox->faults().add(sandbox::FaultRule::onNth(QStringLiteral("retweets_of_me"), 1,
                                                    sandbox::Fault::latency(std::chrono::seconds(5))));
    FanAnswer answer;
    fans.getFansOfProfile(reference, true, {}, std::nullopt, 10,
                          [&](QList<RankedFan> list, qint32 count, OptionalError error) {
                              answer = {std::move(list), count, std::move(error), true};
                          });
    // The soft stop comes while the first page of retweeted tweets is on its way.
    ASSERT_TRUE(spin([&] { return sandbox->log().count(QStringLiteral("retweets_of_me")) == 1; }));
    // Passes the one-second soft time-out while that page is still held back.
    clock->advance(std::chrono::seconds(1));
    const auto half = std::dynamic_pointer_cast<TopElementManagerTwitter>(fans.managerPlatform());
    ASSERT_TRUE(half);
    ASSERT_TRUE(spin([&] { return half->isStopDownload(); }));
    // Releases the held-back page, which the half handles after its stop flag is set.
    clock->advance(std::chrono::seconds(5));
    ASSERT_TRUE(waitFor([&] { return answer.done; }));

    // No second page was asked for, yet the retweets of tweets on the stored page were still
    // fetched.
    EXPECT_EQ(sandbox->log().count(QStringLiteral("retweets_of_me")), 1);
    EXPECT_GT(sandbox->log().count(QStringLiteral("statuses/retweets/")), 0);
    EXPECT_FALSE(answer.error);
    EXPECT_GT(answer.count, 0);
}

TEST_F(RankingsDownloadTest, LooksUpOnlyTheFansOfTheAccountBeingRefreshed)
{
    // An account signed in earlier, whose fans outscore everyone and were never looked up.
    QStringList earlierFans;
    write([&](StoreContext &context) {
        // These fans belong to a different reference profile, with scores far above any the
        // refresh can give.
        const Profile earlier = Profile::findOrCreateEntityInContext(context, QStringLiteral("777000001"));
        for (int i = 1; i <= 5; ++i) {
            earlierFans += QString::number(777000100 + i);
            const Profile profile = Profile::findOrCreateEntityInContext(context, earlierFans.last());
            Fan fan = Fan::findOrCreateWithReferenceProfile(context, earlier.rowId, profile.rowId);
            fan.activityIndex = 1e6f;
            fan.save(context);
        }
    });

    ASSERT_FALSE(refreshFans().error);
    const QStringList lookedUp = lookedUpIds();
    ASSERT_FALSE(lookedUp.isEmpty());
    for (const QString &id : earlierFans)
        EXPECT_FALSE(lookedUp.contains(id)) << id.toStdString();
}

// group_type 1 is the value the join in a later test uses for ranked content items, so this
// trigger only blocks score updates on the top tweets.
TEST_F(RankingsDownloadTest, AFailingScoringSaveCompletesWithItsError)
{
    write([](StoreContext &context) {
        // Aborts the statement with a store error whenever an item's activity index is updated.
        context.execute("CREATE TRIGGER fail_scoring BEFORE UPDATE OF activity_index ON top_element"
                        " WHEN NEW.group_type = 1 BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    });
    const CountAnswer answer = refreshItems();
    EXPECT_TRUE(answer.error);
    // On the failed save the completion reports a count of 0 together with the error.
    EXPECT_EQ(answer.count, 0);
}

TEST_F(RankingsDownloadTest, ARefreshThatLosesTheConnectionKeepsThePreviousRanking)
{
    ASSERT_FALSE(refreshFans().error);
    ASSERT_FALSE(refreshItems().error);
    // Lets queued store work finish so the rankings read next are settled.
    drain();
    const auto fanRanking = fanScores();
    const auto itemRanking = itemScores();
    ASSERT_FALSE(fanRanking.isEmpty());
    ASSERT_FALSE(itemRanking.isEmpty());

    clock->advance(std::chrono::hours(2));
    // Every mentions request is cut mid-body, so the fan refresh loses its connection.
    sandbox->faults().add(
        sandbox::FaultRule::always(QStringLiteral("mentions_timeline"), sandbox::Fault::dropMidBody()));
    // Only the second timeline page is cut, so the top tweets fail after one page has arrived.
    sandbox->faults().add(
        sandbox::FaultRule::onNth(QStringLiteral("user_timeline"), 2, sandbox::Fault::dropMidBody()));
    const FanAnswer lostFans = refreshFans();
    EXPECT_TRUE(lostFans.error);
    const CountAnswer lostItems = refreshItems();
    EXPECT_TRUE(lostItems.error);
    EXPECT_EQ(lostItems.count, 0);
    drain();
    // Neither failed refresh may change the scores stored by the successful ones.
    EXPECT_EQ(fanScores(), fanRanking);
    EXPECT_EQ(itemScores(), itemRanking);
}

TEST_F(RankingsDownloadTest, AHardTimeOutKeepsThePreviousRankingAndCompletesOnce)
{
    ASSERT_FALSE(refreshFans().error);
    drain();
    const auto fanRanking = fanScores();

    // Both time-outs are one second, so the hard stop follows right after the soft one.
    config->set("firstTimeoutPeriod", "1");
    config->set("secondTimeoutPeriod", "1");
    // Mentions requests never answer, so only the time-outs can end the refresh.
    sandbox->faults().add(
        sandbox::FaultRule::always(QStringLiteral("mentions_timeline"), sandbox::Fault::hang()));
    int completions = 0;
    fans.getFansOfProfile(reference, true, {}, std::nullopt, 10,
                          [&](QList<RankedFan>, qint32, OptionalError) { ++completions; });
    EXPECT_TRUE(spinOnVirtualTime(clock.clock(), [&] { return completions > 0; }));
    // Advances five more seconds so a late second completion would be counted.
    clock->advance(std::chrono::seconds(5));
    spin([] { return true; });
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(fanScores(), fanRanking);
    // The test expects exactly two time-out events from this hung refresh.
    EXPECT_EQ(analytics.usage().eventsNamed("e_velmorantTimeout").size(), 2);
}

TEST_F(RankingsDownloadTest, TopTweetsAndDashboardStartedTogetherShareOneRefresh)
{
    // Starts both managers before waiting, so the dashboard starts while the top tweets are
    // running.
    auto refreshBoth = [&] {
        CountAnswer top;
        bool dashboardDone = false;
        OptionalError dashboardError;
        items.startDownloadWithProfile(reference, [&](qint32 count, OptionalError error) {
            top = {count, std::move(error), true};
        });
        dashboard.startDownloadWithProfile(reference, [&](OptionalError error) {
            dashboardError = std::move(error);
            dashboardDone = true;
        });
        EXPECT_TRUE(waitFor([&] { return top.done && dashboardDone; }));
        EXPECT_FALSE(top.error);
        EXPECT_FALSE(dashboardError);
        return top.count;
    };
    // Counts timeline requests without a max_id, each being the first page of a timeline download.
    const auto firstPages = [&] {
        qsizetype count = 0;
        for (const sandbox::LogEntry *entry : sandbox->log().matching(QStringLiteral("user_timeline")))
            count += entry->queryValue(QStringLiteral("max_id")).isEmpty() ? 1 : 0;
        return count;
    };
    EXPECT_GT(refreshBoth(), 0);
    // One first page means both managers were served by a single timeline download.
    EXPECT_EQ(firstPages(), 1);
    // Counts items under the first value of the ranking filter; after the first run it equals the
    // total, and after a second run it is 0.
    const auto freshCount = [&] {
        return items
            .getElementsWithFilters({TopElementManager::rankingFilter()->values.first()}, std::nullopt,
                                    TopContentItemSortTerm::none, 0)
            .elementCount;
    };
    EXPECT_EQ(freshCount(), items.totalCount());
    const auto firstScores = itemScores();

    clock->advance(std::chrono::hours(1));
    refreshBoth();
    // One timeline download each time, and the second compares with the first complete run.
    EXPECT_EQ(firstPages(), 2);
    EXPECT_EQ(freshCount(), 0);
    // Previous scores after the second run, read straight from the ranked item rows.
    QHash<QString, float> previous;
    read([&](StoreContext &c) {
        platform::Statement s
            = c.statement("SELECT c.content_item_id, t.previous_activity_index FROM top_element t"
                          " JOIN content_item c ON c.id = t.content_item WHERE t.group_type = 1");
        while (s.step())
            previous.insert(s.text(0), float(s.real(1)));
    });
    for (const auto &[id, score] : firstScores)
        EXPECT_EQ(previous.value(id), score) << id.toStdString();
    // The shared refresh for this profile is over once both completions have arrived.
    EXPECT_FALSE(GroupRefresh::shared().isRunning(reference.rowId));
}

TEST_F(RankingsDownloadTest, ADashboardThatJoinsTheTopTweetsShowsTheirProgressAndAnswersASecondCallAtOnce)
{
    // The second timeline page never comes: the top tweets wait after one saved page.
    sandbox->faults().add(
        sandbox::FaultRule::onNth(QStringLiteral("user_timeline"), 2, sandbox::Fault::hang()));
    CountAnswer top;
    items.startDownloadWithProfile(reference, [&](qint32 count, OptionalError error) {
        top = {count, std::move(error), true};
    });
    ASSERT_TRUE(waitFor([&] { return sandbox->log().count(QStringLiteral("user_timeline")) == 2; }));
    // After one saved page the top tweets report 5 percent.
    ASSERT_FLOAT_EQ(items.progressPercentage(), 5);

    int firstCalls = 0;
    OptionalError firstError;
    // Joins the running top tweets instead of starting its own download.
    dashboard.startDownloadWithProfile(reference, [&](OptionalError error) {
        ++firstCalls;
        firstError = std::move(error);
    });
    EXPECT_TRUE(dashboard.isDownloadingData());
    EXPECT_FLOAT_EQ(dashboard.progressPercentage(), 5);
    int secondCalls = 0;
    // A second dashboard call while one is pending completes at once and without an error.
    dashboard.startDownloadWithProfile(reference, [&](OptionalError error) {
        EXPECT_FALSE(error);
        ++secondCalls;
    });
    EXPECT_EQ(secondCalls, 1);
    EXPECT_EQ(firstCalls, 0);

    // The top tweets' time-outs end the refresh; the dashboard keeps none of its own.
    clock->advance(std::chrono::seconds(60));
    ASSERT_TRUE(spin([&] { return analytics.usage().eventsNamed("e_lunderwickTimeout").size() == 1; }));
    // Twenty more seconds let that time-out end the refresh for both managers.
    clock->advance(std::chrono::seconds(20));
    ASSERT_TRUE(waitFor([&] { return top.done && firstCalls == 1; }));
    EXPECT_FALSE(top.error);
    EXPECT_FALSE(firstError);
    EXPECT_FALSE(dashboard.isDownloadingData());
    // The joined dashboard ends at 99 percent, as the last test checks for every manager.
    EXPECT_FLOAT_EQ(dashboard.progressPercentage(), 99);
    EXPECT_EQ(secondCalls, 1);
    EXPECT_TRUE(analytics.usage().eventsNamed("e_dashboardTimeout").isEmpty());
}

class DashboardDownloadTest : public RankingsDownloadTest
{
protected:
    // Installs an embedded realtime database and auth under the test home and keeps the installed
    // ones, so TearDown can put them back in reverse order and point the helper back at the
    // restored database.
    void SetUp() override
    {
        RankingsDownloadTest::SetUp();
        database = std::make_shared<platform::EmbeddedRealtimeDatabase>(testHome() + "/backend");
        auth = std::make_shared<platform::EmbeddedBackendAuth>(testHome() + "/backend");
        m_previousDatabase = platform::RealtimeDatabase::install(database);
        m_previousAuth = platform::BackendAuth::install(auth);
        RemoteDatabaseHelper::sharedInstance().setRef(database->reference());
    }
    void TearDown() override
    {
        platform::BackendAuth::install(m_previousAuth);
        platform::RealtimeDatabase::install(m_previousDatabase);
        RemoteDatabaseHelper::sharedInstance().setRef(
            platform::RealtimeDatabase::sharedPointer()->reference());
        RankingsDownloadTest::TearDown();
    }

    QString signIn()
    {
        std::optional<platform::BackendUser> user;
        // Signs in anonymously; the uid is empty if no user came back.
        auth->signInAnonymously([&](std::optional<platform::BackendUser> u, OptionalError) { user = u; });
        EXPECT_TRUE(spin([&] { return user.has_value(); }));
        return user ? user->uid : QString();
    }

    // One read of a node; the test relies on a missing node giving an invalid QVariant.
    QVariant readNode(const QString &path)
    {
        QVariant value;
        bool done = false;
        database->reference(path).observeSingleEvent([&](platform::DataSnapshot snapshot, OptionalError) {
            value = snapshot.value();
            done = true;
        });
        EXPECT_TRUE(spin([&] { return done; }));
        return value;
    }

    OptionalError download()
    {
        bool done = false;
        OptionalError result;
        dashboard.startDownloadWithProfile(reference, [&](OptionalError error) {
            result = std::move(error);
            done = true;
        });
        EXPECT_TRUE(waitFor([&] { return done; }));
        return result;
    }

    std::shared_ptr<platform::EmbeddedRealtimeDatabase> database;
    std::shared_ptr<platform::EmbeddedBackendAuth> auth;

private:
    std::shared_ptr<platform::RealtimeDatabase> m_previousDatabase;
    std::shared_ptr<platform::BackendAuth> m_previousAuth;
};

TEST_F(DashboardDownloadTest, ScoreRecordStandingAndAFailingFormula)
{
    // Without a backend user nothing is written and the standing is 0.
    ASSERT_FALSE(download());
    EXPECT_GT(dashboard.socialScore(), 0);
    EXPECT_EQ(dashboard.comparisonValue(), 0);
    EXPECT_FALSE(readNode("socialScore").isValid());

    const QString uid = signIn();
    const qint32 score = dashboard.socialScore();
    bool written = false;
    // The 50th percentile sits just below the score and the 90th far above it, so the standing the
    // test expects is 0.5.
    database->reference("socialScorePercentile")
        .setValue(QVariantMap {{"50", qint64(score - 1)}, {"90", qint64(score + 1000000)}},
                  [&](OptionalError) { written = true; });
    ASSERT_TRUE(spin([&] { return written; }));

    // A formula that divides by zero falls back to the default, and the record holds a finite number.
    config->set("dashboardSocialScoreFormula", "score / 0");
    clock->advance(std::chrono::hours(1));
    // Setting the platform again lets the next download refresh instead of answering from memory.
    dashboard.setPlatform(3);
    ASSERT_FALSE(download());
    EXPECT_EQ(dashboard.socialScore(), score);
    EXPECT_DOUBLE_EQ(dashboard.comparisonValue(), 0.5);
    EXPECT_GE(dashboard.normalizedSocialScore(), 0.01);
    EXPECT_LE(dashboard.normalizedSocialScore(), 0.99);
    const QVariantMap record = readNode("socialScore/" + uid).toMap();
    EXPECT_EQ(record.value("value").toLongLong(), score);
    // The record's date is the start of the current virtual day, in milliseconds since the epoch.
    EXPECT_EQ(record.value("date").toLongLong(),
              Calendar::startOfDay(platform::Scheduler::shared().now()).toMSecsSinceEpoch());
    EXPECT_GE(analytics.usage().eventsNamed("e_dashboardFormula").size(), 1);
}

TEST_F(DashboardDownloadTest, HistoryImportIsKeptUntilItIsSavedAndRemoteBestTime)
{
    // One imported day with 900 followers; the persistent variable is removed only once the import
    // is saved.
    Utils::setPersistentVariable("followerCountHistory", QVariantMap {{"20260101", 900}});
    ASSERT_FALSE(download());
    ASSERT_TRUE(spin([] { return !Utils::getPersistentVariable("followerCountHistory").isValid(); }));
    // A date before the imported day still reads the imported 900.
    EXPECT_EQ(dashboard.getFollowerCountWithDate(QDateTime(QDate(2025, 12, 1), QTime(0, 0), Qt::UTC)), 900);

    // The shared best times: a stalled backend fails at its transfer time-out with the zeroed record.
    QVariantList week;
    // Seven days of 24 hours each: 3 on day 0 and 1 elsewhere, so hoursMax is 3.
    for (int d = 0; d < 7; ++d)
        week.append(QVariant(QVariantList(24, d == 0 ? 3 : 1)));
    bool written = false;
    database->reference("bestTimeToPost")
        .setValue(QVariantMap {{"week", week}, {"bestHour", 14}}, [&](OptionalError) { written = true; });
    ASSERT_TRUE(spin([&] { return written; }));
    std::optional<std::pair<BestTimeToPostStats, OptionalError>> answer;
    dashboard.getRemoteBestTimeToPostValuesWithCompletionHandler(
        [&](BestTimeToPostStats stats, OptionalError error) {
            answer = {stats, error};
        });
    ASSERT_TRUE(spin([&] { return answer.has_value(); }));
    EXPECT_FALSE(answer->second);
    EXPECT_EQ(answer->first.bestHour, 14);
    EXPECT_EQ(answer->first.hoursMax, 3);

    // The backend stops answering, and a read fails after two seconds.
    database->setReachable(false);
    database->setTransferTimeout(std::chrono::seconds(2));
    answer.reset();
    dashboard.getRemoteBestTimeToPostValuesWithCompletionHandler(
        [&](BestTimeToPostStats stats, OptionalError error) {
            answer = {stats, error};
        });
    EXPECT_TRUE(spinOnVirtualTime(clock.clock(), [&] { return answer.has_value(); }));
    EXPECT_TRUE(answer->second);
    // On failure the stats come back zeroed.
    EXPECT_EQ(answer->first.hoursMax, 0);
}

TEST_F(DashboardDownloadTest, AFailingHistoryImportIsImportedNextTime)
{
    // Blocks only the history row that carries the imported 900 followers.
    write([](StoreContext &context) {
        context.execute("CREATE TRIGGER fail_import BEFORE INSERT ON profile_history"
                        " WHEN NEW.follower_count = 900 BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    });
    const QDateTime before(QDate(2025, 12, 1), QTime(0, 0), Qt::UTC);
    Utils::setPersistentVariable("followerCountHistory", QVariantMap {{"20260101", 900}});
    ASSERT_FALSE(download());
    drain();
    // The failed import keeps the persistent history so the next download can retry it.
    EXPECT_TRUE(Utils::getPersistentVariable("followerCountHistory").isValid());
    EXPECT_NE(dashboard.getFollowerCountWithDate(before), 900);

    write([](StoreContext &context) { context.execute("DROP TRIGGER fail_import"); });
    clock->advance(std::chrono::hours(1));
    dashboard.setPlatform(3);
    ASSERT_FALSE(download());
    ASSERT_TRUE(spin([] { return !Utils::getPersistentVariable("followerCountHistory").isValid(); }));
    EXPECT_EQ(dashboard.getFollowerCountWithDate(before), 900);
}

TEST_F(DashboardDownloadTest, ASecondCallDuringADownloadAnswersAtOnceAndAStalledBackendTimesOut)
{
    ASSERT_FALSE(download());
    const qint32 score = dashboard.socialScore();
    signIn();
    // Stalls the backend for the standing read, which then fails after three seconds.
    database->setReachable(false);
    database->setTransferTimeout(std::chrono::seconds(3));
    clock->advance(std::chrono::hours(1));
    dashboard.setPlatform(3);

    bool first = false;
    dashboard.startDownloadWithProfile(reference, [&](OptionalError error) {
        EXPECT_FALSE(error);
        first = true;
    });
    bool second = false;
    dashboard.startDownloadWithProfile(reference, [&](OptionalError error) {
        EXPECT_FALSE(error);
        second = true;
    });
    // Answered at once, with the figures from the earlier download.
    EXPECT_TRUE(second); // at once, with the old figures
    EXPECT_FALSE(first);
    EXPECT_EQ(dashboard.socialScore(), score);
    // The standing cannot be read: the download still completes, after the database's time-out.
    EXPECT_TRUE(spinOnVirtualTime(clock.clock(), [&] { return first; }));
    EXPECT_EQ(dashboard.comparisonValue(), 0);
    EXPECT_EQ(dashboard.progressPercentage(), 99);
}

TEST_F(DashboardDownloadTest, AWaitingRefreshBeginsAfterTheOutcomeBeforeItAndAReplacedOneIsCancelled)
{
    // Without a signed-in user the dashboard would skip its standing read.
    signIn(); // the dashboard reads its standing after its figures, on the main queue
    using Done = std::function<void(qint32 count, OptionalError error)>;
    struct Case
    {
        const char *name;
        TopElementManager *manager;
        QString firstPath;
        std::function<void(Done)> refresh;
    };
    const QList<Case> cases = {
        {"top fans", &fans, QStringLiteral("mentions_timeline"),
         [&](Done done) {
             fans.getFansOfProfile(reference, true, {}, std::nullopt, 10,
                                   [done](QList<RankedFan>, qint32 count, OptionalError error) {
                                       done(count, std::move(error));
                                   });
         }},
        {"top tweets", &items, QStringLiteral("user_timeline"),
         [&](Done done) {
             items.startDownloadWithProfile(reference, done);
         }},
        {"dashboard", &dashboard, QStringLiteral("user_timeline"),
         [&](Done done) {
             dashboard.startDownloadWithProfile(reference,
                                                [done](OptionalError error) { done(0, std::move(error)); });
         }},
    };
    struct Outcome
    {
        bool done = false;
        OptionalError error;
    };
    // Held by the callbacks, which may still come after a failed assertion has left the loop.
    struct Run
    {
        Outcome a, b, last;
        std::optional<qint32> totalOfA;
        std::optional<std::pair<bool, float>> polledAfterA;
    };
    // Builds a callback that writes its outcome into the chosen Run member through a pointer to
    // member, keeping run alive by shared ownership.
    const auto recordInto = [](std::shared_ptr<Run> run, Outcome Run::*outcome) -> Done {
        return [run, outcome](qint32, OptionalError error) {
            (*run).*outcome = {true, std::move(error)};
        };
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TopElementManager *manager = c.manager;
        // A waits on a request that never ends, until B's start hard-stops it.
        sandbox->faults().clear();
        sandbox->faults().add(sandbox::FaultRule::onNth(c.firstPath, 1, sandbox::Fault::hang()));
        // The request count before A, so the wait below sees A's first request arrive.
        const qsizetype asked = sandbox->log().count(c.firstPath);
        auto run = std::make_shared<Run>();
        c.refresh([run, manager](qint32, OptionalError error) {
            run->a = {true, std::move(error)};
            run->totalOfA = manager->totalCount();
            // What the loading overlay polls next: the download that was waiting is running by then.
            platform::MainQueue::async([run, manager] {
                run->polledAfterA = std::pair(manager->isDownloadingData(), manager->progressPercentage());
            });
        });
        ASSERT_TRUE(waitFor([&] { return sandbox->log().count(c.firstPath) > asked; }));
        // Setting the platform again lets B start a forced refresh instead of joining A.
        manager->setPlatform(3);
        c.refresh(recordInto(run, &Run::b));
        // This call replaces B before B starts, so B must complete with the cancelled URL error.
        c.refresh(recordInto(run, &Run::last)); // B never runs

        ASSERT_TRUE(spin([&] { return run->b.done; }));
        if (run->b.error) {
            EXPECT_EQ(run->b.error->domain, platform::UrlErrorDomain);
            EXPECT_EQ(run->b.error->code, platform::UrlError::Cancelled);
        } else {
            ADD_FAILURE() << "the replaced start was answered as a refresh";
        }

        float highest = 0;
        QSet<qint32> totals;
        // Samples the progress and total only after A's follow-up poll and while a download runs:
        // the progress must stay below 99 and the total must stay A's.
        ASSERT_TRUE(waitFor([&] {
            if (run->polledAfterA && manager->isDownloadingData()) {
                highest = std::max(highest, manager->progressPercentage());
                totals.insert(manager->totalCount());
            }
            return run->last.done;
        }));
        EXPECT_TRUE(run->a.done);
        EXPECT_FALSE(run->a.error);
        ASSERT_TRUE(run->polledAfterA);
        EXPECT_TRUE(run->polledAfterA->first);
        EXPECT_LT(run->polledAfterA->second, 99);
        EXPECT_LT(highest, 99);
        EXPECT_EQ(totals, QSet<qint32> {*run->totalOfA});
        EXPECT_FALSE(run->last.error);
        // Once every call has completed, each manager stops at 99 percent and is no longer
        // downloading.
        EXPECT_FLOAT_EQ(manager->progressPercentage(), 99);
        EXPECT_FALSE(manager->isDownloadingData());
    }
}
