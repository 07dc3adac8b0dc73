/*
 * Downloads one profile's timeline, keeps one ranked row per tweet and rescores those rows.
 * `downloadDataWithProfile` fills a `RunState` in the download state: the reference row, the
 * profile ID, the previous refresh's date and the last ranked row before the run. It then queues
 * the own-profile request (unless a subclass turns it off) and the timeline request.
 * `getRequestPathWithRequest` builds each timeline page's address, `saveResultWithRequest` stores
 * that page's tweets, `startNextRequestWithPreviousRequest` decides whether another page is
 * fetched, and `parseData` scores the rows once paging ends.
 */
#include "content_item_manager_twitter.h"

#include "activity_scoring.h"
#include "platform/dispatch/scheduler.h"
#include "platform/twitterkit/twitter_kit.h"
#include "social/engine/top_element_manager.h"
#include "social/model/database_helper.h"
#include "social/model/top_element.h"
#include "social/twitter/twitter_manager.h"

#include <QJsonArray>
#include <QJsonObject>

namespace velmorant {

namespace {

/// Tweets saved in one refresh beyond which its timeline asks for no further page.
constexpr qint32 maxNewTweets = 1999;
/// Tweets saved before the date of the previous refresh can stop the timeline.
constexpr qint32 minNewTweetsBeforeDateRule = 99;

} // namespace

void ContentItemManagerTwitter::downloadDataWithProfile(const Profile &profile,
                                                        ProgressHandler progressHandler,
                                                        CompletionHandler completionHandler)
{
    setProfile(profile);
    downloadDataWithProgressHandler(
        std::move(progressHandler), std::move(completionHandler), [this, profile] {
            RunState &state = downloadState<RunState>();
            state.reference = profile.rowId;
            state.profileID = profile.profileID;
            // The previous refresh's date is the latest `run_start_date` among the profile's
            // group-1 rows. It is empty on a first refresh, which turns off the date stop rule.
            // The last row before the run is kept for the scoring in `parseData`.
            DatabaseHelper::readWithBlock([&](StoreContext &context) {
                state.lastUpdateDate
                    = context.scalar<DateMs>("SELECT max(run_start_date) FROM top_element WHERE "
                                             "reference_profile = ? AND group_type = 1",
                                             profile.rowId);
                state.lastRowBeforeRun = ActivityScoring::lastTopElementRow(context);
            });
            reportProgress(0, 0, 70);
            // `DashboardManagerTwitter` returns false here, so its download asks only for the
            // timeline.
            if (downloadsOwnProfile())
                startRequest(TwitterRequest(TwitterRequest::referenceProfile));
            startRequest(
                TwitterRequest(TwitterRequest::referenceProfileTimeline, std::nullopt, profile.profileID));
        });
}

std::shared_ptr<TopElementFilter> ContentItemManagerTwitter::typeFilter()
{
    // A function-local static is built on the first call only, so every caller shares the same
    // filter object. "All" carries no predicate, and each other value compares `contentItem.type`
    // with 0, 1 or 2.
    static const std::shared_ptr<TopElementFilter> filter = [] {
        auto type = [](const char *name, int contentType) {
            return std::make_shared<TopElementFilterValue>(
                QString::fromLatin1(name),
                TopElementPredicate {QStringLiteral("contentItem.type == %d"), {contentType}});
        };
        return std::make_shared<TopElementFilter>(
            QStringLiteral("Type"),
            TopElementFilterValueList {type("Post", 0), type("Photo", 1), type("Video", 2)},
            std::make_shared<TopElementFilterValue>(QStringLiteral("All"), std::nullopt));
    }();
    return filter;
}

TopElementFilterList ContentItemManagerTwitter::filters() const
{
    return {typeFilter(), TopElementManager::orderFilter()};
}

std::optional<QString> ContentItemManagerTwitter::getRequestPathWithRequest(const TwitterRequest &request)
{
    if (request.type != TwitterRequest::referenceProfileTimeline)
        return TopElementManagerTwitter::getRequestPathWithRequest(request);
    // Each page asks for at most 100 tweets without retweets, for the request's own user ID or
    // else the run's profile ID.
    return platform::TwitterKit::shared().restAddress(
        QStringLiteral("/1.1/statuses/user_timeline.json?user_id=%1&include_rts=false&count=100")
            .arg(request.objectID.value_or(downloadState<RunState>().profileID)));
}

void ContentItemManagerTwitter::saveResultWithRequest(const TwitterRequest &request,
                                                      const QJsonDocument &result, StoreContext &context)
{
    if (request.type == TwitterRequest::referenceProfile) {
        // The own profile as the engine stores it, but without its "a_userProfile" event.
        convertOwnProfile(result, context);
        return;
    }
    if (request.type != TwitterRequest::referenceProfileTimeline) {
        TopElementManagerTwitter::saveResultWithRequest(request, result, context);
        return;
    }
    reportProgress(0, 5, 95);
    // A stopped download, or a page that is not a JSON array, saves nothing from the page.
    if (isStopDownload() || isStopDownloadImmediately() || !result.isArray())
        return;
    RunState &state = downloadState<RunState>();
    const DateMs runDate = toStoreDate(downloadDate());
    const QJsonArray tweets = result.array();
    for (const QJsonValue &node : tweets) {
        // Tweets the converter rejects are skipped and do not count toward `newElementCount`.
        const std::optional<ContentItem> item = TwitterManager::convertTweetNode(node.toObject(), context);
        if (!item)
            continue;
        // Every converted tweet counts, including one already stored by an earlier refresh.
        ++state.newElementCount;
        // A tweet seen before keeps its row, and only that row's `run_start_date` moves to this
        // run's date, which the next refresh reads as its `lastUpdateDate`.
        TopContentItem ranked
            = TopContentItem::findOrCreateWithReferenceProfile(context, state.reference, item->rowId);
        context.execute("UPDATE top_element SET run_start_date = ? WHERE id = ?", runDate, ranked.rowId);
    }
}

bool ContentItemManagerTwitter::startNextRequestWithPreviousRequest(
    const std::optional<TwitterRequest> &request, const QJsonDocument &result)
{
    if (!request || request->type != TwitterRequest::referenceProfileTimeline)
        return TopElementManagerTwitter::startNextRequestWithPreviousRequest(request, result);
    // A stopped download hands the base an empty document in place of the page, as the stop rule
    // below does.
    if (isStopDownload() || isStopDownloadImmediately())
        return TopElementManagerTwitter::startNextRequestWithPreviousRequest(request, QJsonDocument());
    const RunState &state = downloadState<RunState>();
    // With more than 1999 tweets saved, paging ends. With 100 to 1999 it ends once the page's
    // first (newest) tweet is older than the previous refresh. Example: 150 saved and a first
    // tweet from before that date stops; with 99 or fewer, paging goes on past the date.
    bool stop = state.newElementCount > maxNewTweets;
    if (!stop && state.newElementCount > minNewTweetsBeforeDateRule && state.lastUpdateDate
        && result.isArray() && !result.array().isEmpty()) {
        const std::optional<QDateTime> first = TwitterManager::getDatetimeFromString(
            result.array().first().toObject().value(QLatin1String("created_at")).toString());
        // A `created_at` that does not parse leaves `stop` false.
        stop = first && toStoreDate(*first) < *state.lastUpdateDate;
    }
    return TopElementManagerTwitter::startNextRequestWithPreviousRequest(request,
                                                                         stop ? QJsonDocument() : result);
}

void ContentItemManagerTwitter::parseData()
{
    reportProgress(92, 0, 95);
    const RunState &state = downloadState<RunState>();
    // The instant is read once, so every row is scored against the same time, and the wait returns
    // the save's error.
    const QDateTime now = platform::Scheduler::shared().now();
    const OptionalError error = DatabaseHelper::saveWithBlockAndWait([&](StoreContext &context) {
        ActivityScoring::scoreContentItems(context, state.reference, state.lastRowBeforeRun, now);
    });
    reportProgress(95, 0, 99);
    // A failed scoring save leaves the previous scores, and the caller learns of it.
    downloadCompletedWithFatalError(error);
}

} // namespace velmorant
