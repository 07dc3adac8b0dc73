/*
 * Runs the Twitter half of the fan download. downloadDataWithProfile fills the run state with the
 * reference row and the latest earlier run date of its fan rows, then starts the
 * reference-profile, retweeted-tweets and mentions requests. Each stored page tags mentions to the
 * user, links retweets to their source and queues retweet requests for tweets whose share count
 * moved. startNextRequestWithPreviousRequest starts the queued requests and decides whether paging
 * stops. parseData scores the fans, then starts friendship look-ups for the strongest fans not
 * checked within a day, and their answers become relationship edges. The predicates of the shared
 * Relationship filter are rewritten under a mutex for each reference profile.
 */
#include "fan_manager_twitter.h"

#include "activity_scoring.h"
#include "core/statistics/statistics_helper.h"
#include "platform/dispatch/scheduler.h"
#include "platform/twitterkit/twitter_json_reader.h"
#include "platform/twitterkit/twitter_kit.h"
#include "social/model/database_helper.h"
#include "social/model/tag.h"
#include "social/relationships/relationship.h"
#include "social/twitter/twitter_manager.h"

#include <QJsonArray>
#include <QJsonObject>
#include <mutex>

namespace velmorant {

namespace {

/// New tweets saved before the date of the previous refresh can stop the retweeted tweets.
constexpr qint32 minNewFanTweetsBeforeDateRule = 40;

// Guards the in-place rewrite of the static Relationship filter, whose value objects are shared by
// every caller of relationshipFilter.
std::mutex g_filterMutex;

// Joins up to two count tests with &&, leaving out a null side. Each part holds one %@, so the
// arguments need one value per part. Example: ("> 0", "== 0") gives the outgoing subquery with
// ".@count > 0" && the incoming one with ".@count == 0".
QString relationshipCondition(const char *fanFollows, const char *followsFan)
{
    QString text;
    if (fanFollows)
        text = QStringLiteral(
                   "SUBQUERY(profile.outgoingRelationships, $r, $r.recipient == %@ && $r.value == 1)"
                   ".@count %1")
                   .arg(QLatin1String(fanFollows));
    if (followsFan) {
        if (!text.isEmpty())
            text += QStringLiteral(" && ");
        text += QStringLiteral("SUBQUERY(profile.incomingRelationships, $r, $r.actor == %@ && $r.value == 1)"
                               ".@count %1")
                    .arg(QLatin1String(followsFan));
    }
    return text;
}

} // namespace

std::shared_ptr<TopElementFilter> FanManagerTwitter::relationshipFilter()
{
    // Built once on first call; the five values and the "All" default are shared and updated in
    // place.
    static const std::shared_ptr<TopElementFilter> filter = [] {
        auto value = [](const char *name) {
            return std::make_shared<TopElementFilterValue>(QString::fromLatin1(name), std::nullopt);
        };
        return std::make_shared<TopElementFilter>(
            QStringLiteral("Relationship"),
            TopElementFilterValueList {value("Followers"), value("Mutual"), value("FollowersNotFollowing"),
                                       value("FollowingNotFollowers"), value("None")},
            std::make_shared<TopElementFilterValue>(QStringLiteral("All"), std::nullopt));
    }();
    return filter;
}

void FanManagerTwitter::updateFilterRelationship(RowId referenceProfile)
{
    struct Condition
    {
        const char *fanFollows;
        const char *followsFan;
    };
    // Matched by position to the five values. Each pair is (fan follows user, user follows fan),
    // and a null side goes untested, so Followers checks only the fan's outgoing edge.
    static const Condition conditions[]
        = {{"> 0", nullptr}, {"> 0", "> 0"}, {"> 0", "== 0"}, {"== 0", "> 0"}, {"== 0", "== 0"}};
    std::lock_guard lock(g_filterMutex);
    const std::shared_ptr<TopElementFilter> filter = relationshipFilter();
    // Stops at the shorter of the two lists, so values past the fifth keep their predicates.
    for (qsizetype i = 0; i < filter->values.size() && i < qsizetype(std::size(conditions)); ++i) {
        const Condition &c = conditions[i];
        QVariantList arguments {referenceProfile};
        // One argument per %@: the reference row once, or twice when both subqueries are present.
        if (c.fanFollows && c.followsFan)
            arguments.append(referenceProfile);
        filter->values[i]->predicate
            = TopElementPredicate {relationshipCondition(c.fanFollows, c.followsFan), arguments};
    }
}

TopElementFilterList FanManagerTwitter::filters() const
{
    return {relationshipFilter()};
}

void FanManagerTwitter::downloadDataWithProfile(const Profile &profile, ProgressHandler progressHandler,
                                                CompletionHandler completionHandler)
{
    setProfile(profile);
    downloadDataWithProgressHandler(
        std::move(progressHandler), std::move(completionHandler), [this, profile] {
            // The setup lambda fills the run's state before any request starts, since the save and
            // paging steps read it.
            RunState &state = downloadState<RunState>();
            state.reference = profile.rowId;
            state.profileID = profile.profileID;
            DatabaseHelper::readWithBlock([&](StoreContext &context) {
                // The latest fan-row run date for this profile; with no value, the date stop rule
                // in startNextRequestWithPreviousRequest never applies.
                state.lastUpdateDate
                    = context.scalar<DateMs>("SELECT max(run_start_date) FROM top_element WHERE "
                                             "reference_profile = ? AND group_type = 0",
                                             profile.rowId);
            });
            reportProgress(0, 0, 70);
            startRequest(TwitterRequest(TwitterRequest::referenceProfile));
            startRequest(TwitterRequest(TwitterRequest::retweetedTweets));
            startRequest(TwitterRequest(TwitterRequest::mentions));
        });
}

std::optional<QString> FanManagerTwitter::getRequestPathWithRequest(const TwitterRequest &request)
{
    QString path;
    switch (request.type) {
    case TwitterRequest::retweetedTweets:
        path = QStringLiteral(
            "/1.1/statuses/retweets_of_me.json?include_entities=false&include_user_entities=false&count=100");
        break;
    case TwitterRequest::retweets:
        path = QStringLiteral("/1.1/statuses/retweets/%1.json?count=100")
                   .arg(request.objectID.value_or(QString()));
        break;
    case TwitterRequest::mentions:
        path = QStringLiteral("/1.1/statuses/mentions_timeline.json?count=200&include_rts=1");
        break;
    case TwitterRequest::userRelationship:
        path = QStringLiteral("/1.1/friendships/lookup.json?user_id=%1")
                   .arg(request.objectID.value_or(QString()));
        break;
    default:
        // Every other request type uses the base class's path.
        return TopElementManagerTwitter::getRequestPathWithRequest(request);
    }
    // Each relative path becomes a full REST address through TwitterKit.
    return platform::TwitterKit::shared().restAddress(path);
}

void FanManagerTwitter::saveResultWithRequest(const TwitterRequest &request, const QJsonDocument &result,
                                              StoreContext &context)
{
    RunState &state = downloadState<RunState>();
    switch (request.type) {
    case TwitterRequest::retweetedTweets:
    case TwitterRequest::retweets:
    case TwitterRequest::mentions:
        reportProgress(0, 5, 92);
        // An answer that is not an array stores nothing and raises no error.
        if (result.isArray())
            saveTweets(request, result.array(), state, context);
        break;
    case TwitterRequest::userRelationship:
        reportProgress(0, 0.2f, 99);
        if (result.isArray())
            saveFriendships(result.array(), state, context);
        break;
    default:
        TopElementManagerTwitter::saveResultWithRequest(request, result, context);
    }
}

void FanManagerTwitter::saveTweets(const TwitterRequest &request, const QJsonArray &tweets, RunState &state,
                                   StoreContext &context)
{
    using Reader = platform::TwitterJSONReader;
    QList<TwitterRequest> retweetRequests;
    qint32 retweetCount = state.retweetCount;
    for (const QJsonValue &node : tweets) {
        const QJsonObject tweet = node.toObject();
        // The share count the row held before this page: the retweet refresh rule compares with it.
        const std::optional<QString> tweetID = Reader::id(tweet);
        const std::optional<ContentItem> before
            = tweetID ? ContentItem::find(context, *tweetID) : std::nullopt;
        // Tweets the converter rejects are skipped, yet they still count toward newElementCount
        // below.
        std::optional<ContentItem> item = TwitterManager::convertTweetNode(tweet, context);
        if (!item)
            continue;
        if (request.type == TwitterRequest::mentions) {
            // A mention gets a tag to the reference profile only when it has none. Its position is
            // the tweet's current tag count, so a tweet with 2 tags gets position 2.
            const bool tagged
                = context
                      .scalar<qint64>("SELECT 1 FROM tag WHERE object = ? AND profile = ? LIMIT 1",
                                      item->rowId, state.reference)
                      .has_value();
            if (!tagged) {
                const qint32 position
                    = qint32(context.scalar<qint64>("SELECT count(*) FROM tag WHERE object = ?", item->rowId)
                                 .value_or(0));
                Tag {0, item->rowId, position, item->actor, state.reference}.save(context);
            }
        } else if (request.type == TwitterRequest::retweets) {
            // A retweet is linked to its source only when the request carries that source's row.
            if (request.managedObject) {
                item->sharedSource = *request.managedObject;
                item->save(context);
            }
        } else if (request.type == TwitterRequest::retweetedTweets) {
            // Caps retweet look-ups at maxRetweetRequests per run, including those queued by
            // earlier pages.
            if (retweetCount >= maxRetweetRequests)
                continue;
            const qint64 newCount = item->shareCount;
            const qint64 oldCount = before ? before->shareCount : 0;
            const bool hasRetweets
                = context
                      .scalar<qint64>("SELECT 1 FROM content_item WHERE shared_source = ? LIMIT 1",
                                      item->rowId)
                      .has_value();
            // A tweet with no stored retweets is always asked. Otherwise it is asked only when the
            // count changed and either the new count is 20 or less or old/new falls outside 0.75
            // to 1.01. Example: 100 stored and 80 now gives 1.25, so it is asked; 90 stored and
            // 100 now gives 0.9, so it is not.
            bool ask = !hasRetweets;
            if (!ask && oldCount != newCount) {
                const double ratio = double(oldCount) / double(newCount);
                ask = newCount <= 20 || ratio < 0.75 || ratio > 1.01;
            }
            if (ask) {
                retweetRequests.append(
                    TwitterRequest(TwitterRequest::retweets, item->rowId, item->contentItemID));
                ++retweetCount;
            }
        }
    }
    // Counted once the page is stored: a page whose save fails leaves the counts as they were.
    state.newElementCount += qint32(tweets.size());
    state.retweetCount = retweetCount;
    // Only queued here; startNextRequestWithPreviousRequest starts them once the page is stored.
    state.pendingRetweets += retweetRequests;
}

void FanManagerTwitter::saveFriendships(const QJsonArray &friendships, const RunState &state,
                                        StoreContext &context)
{
    using Reader = platform::TwitterJSONReader;
    // Without the reference profile row, no edge is written.
    const std::optional<Profile> user = Profile::fetch(context, state.reference);
    if (!user)
        return;
    const DateMs runDate = toStoreDate(downloadDate());
    for (const QJsonValue &node : friendships) {
        const QJsonObject element = node.toObject();
        const std::optional<QString> id = Reader::id(element);
        if (!id)
            continue;
        // Each looked-up account gets a profile row, created when missing.
        const Profile account = Profile::findOrCreateEntityInContext(context, *id);
        QStringList connections;
        for (const QJsonValue &connection : element.value(QLatin1String("connections")).toArray())
            connections.append(connection.toString());
        // Writes one directed edge, with value 1 when the connection exists and 0 otherwise; a
        // missing edge is created and a differing one updated.
        const auto judge = [&](const Profile &actor, const Profile &recipient, bool exists) {
            const qint16 value = exists ? 1 : 0;
            std::optional<Relationship> edge = Relationship::find(context, actor.rowId, recipient.rowId);
            if (!edge) {
                Relationship::createWithActor(actor, recipient, runDate, false, value, context);
                edge = Relationship::find(context, actor.rowId, recipient.rowId);
            } else if (edge->value != value) {
                edge->updateWithIsNew(false, value, runDate, true, context);
            }
            // Stamped whether the edge changed or not, so the look-up waits its day.
            if (edge) {
                edge->lastCheckDate = runDate;
                edge->save(context);
            }
        };
        // "following" means the user follows the account and "followed_by" the reverse, giving the
        // user-to-account and account-to-user edges.
        judge(*user, account, connections.contains(QLatin1String("following")));
        judge(account, *user, connections.contains(QLatin1String("followed_by")));
    }
}

bool FanManagerTwitter::startNextRequestWithPreviousRequest(const std::optional<TwitterRequest> &request,
                                                            const QJsonDocument &result)
{
    RunState &state = downloadState<RunState>();
    // Emptied on every call, so a page's queued retweet requests start at most once, or are
    // dropped when the check below fails.
    const QList<TwitterRequest> retweets = std::exchange(state.pendingRetweets, {});
    // Decided on a page that was stored: they are started even after a soft stop, which only ends paging.
    if (request && isCurrentDownload(*request) && !isStopDownloadImmediately()) {
        for (const TwitterRequest &retweet : retweets)
            startRequest(retweet);
    }
    if (!request)
        return TopElementManagerTwitter::startNextRequestWithPreviousRequest(request, result);
    // A hard stop ends everything; a soft stop ends paging but lets friendship look-ups run on.
    bool stop = isStopDownloadImmediately()
        || (isStopDownload() && request->type != TwitterRequest::userRelationship);
    // After at least 40 new tweets in this run, a retweeted-tweets page whose first tweet predates
    // the previous refresh ends paging. Example: 45 tweets saved, a previous run on day 10 and a
    // first tweet from day 9 mean stop.
    if (!stop && request->type == TwitterRequest::retweetedTweets
        && state.newElementCount >= minNewFanTweetsBeforeDateRule && state.lastUpdateDate && result.isArray()
        && !result.array().isEmpty()) {
        const std::optional<QDateTime> first = TwitterManager::getDatetimeFromString(
            result.array().first().toObject().value(QLatin1String("created_at")).toString());
        stop = first && toStoreDate(*first) < *state.lastUpdateDate;
    }
    // The stop reaches the base class as an empty document in place of the page.
    return TopElementManagerTwitter::startNextRequestWithPreviousRequest(request,
                                                                         stop ? QJsonDocument() : result);
}

void FanManagerTwitter::parseData()
{
    reportProgress(92, 0, 95);
    const RunState &state = downloadState<RunState>();
    const QDateTime now = platform::Scheduler::shared().now();
    const DateMs runDate = toStoreDate(downloadDate());
    // Waits for the save, so the look-up query below reads the new activity indexes.
    const OptionalError error = DatabaseHelper::saveWithBlockAndWait(
        [&](StoreContext &context) { ActivityScoring::scoreFans(context, state.reference, runDate, now); });
    if (error) {
        // The previous scores stay; the caller learns that the refresh did not score.
        downloadCompletedWithFatalError(error);
        return;
    }
    reportProgress(95, 0, 99);

    // The look-ups: the strongest fans of this account whose edge from the user was not checked within a
    // day.
    qint64 fanCount = 0;
    QStringList unchecked;
    DatabaseHelper::readWithBlock([&](StoreContext &context) {
        // Used only for the statistics event below.
        fanCount = context
                       .scalar<qint64>("SELECT count(*) FROM top_element WHERE reference_profile = ?"
                                       " AND group_type = 0 AND activity_index > 0",
                                       state.reference)
                       .value_or(0);
        // Fans with a positive index whose user-to-fan edge was not checked since now minus one
        // day; strongest first, ties broken by profile id text descending, at most maxLookedUpFans
        // rows.
        unchecked = context.fetch(
            "SELECT p.profile_id FROM top_element t JOIN profile p ON p.id = t.profile"
            " WHERE t.reference_profile = ?1 AND t.group_type = 0 AND t.activity_index > 0"
            " AND NOT EXISTS (SELECT 1 FROM relationship e"
            "  WHERE e.actor = ?1 AND e.recipient = t.profile AND e.checked_date >= ?2)"
            " ORDER BY t.activity_index DESC, CAST(p.profile_id AS TEXT) DESC LIMIT ?3",
            [](const platform::Statement &s) { return s.text(0); }, state.reference, toStoreDate(now) - dayMs,
            maxLookedUpFans);
    });
    StatisticsHelper::logActionEvent(QStringLiteral("velmorantDataParsed"),
                                     {{QStringLiteral("Fan count"), fanCount}});
    if (unchecked.isEmpty()) {
        // With nothing to look up, the download ends here with no error.
        downloadCompletedWithFatalError(std::nullopt);
        return;
    }
    // If the second phase cannot start, no look-up is requested.
    if (!startSecondPhase())
        return;
    // Ids go in comma-joined batches of fansPerLookUp. Example: with batches of 100, 250 ids make
    // three requests of 100, 100 and 50.
    for (qsizetype start = 0; start < unchecked.size(); start += fansPerLookUp) {
        startRequest(TwitterRequest(TwitterRequest::userRelationship, std::nullopt,
                                    unchecked.mid(start, fansPerLookUp).join(u',')));
    }
}

} // namespace velmorant
