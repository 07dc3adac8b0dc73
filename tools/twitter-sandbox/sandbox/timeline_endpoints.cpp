/*
 * Serves the read-only tweet lists: a user's timeline, the caller's tweets that others retweeted,
 * the retweets of one tweet, the caller's mentions and a user's likes. Each handler takes a
 * newest-first id list from World and hands it to page(), which applies the reach cap, the max_id
 * and since_id bounds and the count, then renders each tweet in the style built from trim_user,
 * the entity flags and tweet_mode. Before user_timeline and favorites/list read a list, listOwner
 * resolves its owner and checks the caller may read it. install registers each handler with the
 * router under a path pattern and a name.
 */
#include "timeline_endpoints.h"

#include "api_error.h"
#include "request_context.h"
#include "router.h"
#include "seeded_random.h"
#include "world.h"

#include <QJsonArray>

namespace velmorant::sandbox {

namespace {
// Only the newest 3200 ids of a user's list can be paged through; older ones are never returned,
// however long the list.
constexpr qsizetype UserTimelineReach = 3200;
// The same cut for mentions, at 800.
constexpr qsizetype MentionsReach = 800;

struct Paging
{
    int count = 20;
    std::optional<qint64> maxId; // inclusive
    std::optional<qint64> sinceId; // exclusive
};

Paging paging(const RequestContext &context, int fallback, int maximum)
{
    // Each endpoint passes its own default and ceiling for count: 20 and 200 for user_timeline, 20
    // and 100 for retweets_of_me.
    return {context.count("count", fallback, maximum), context.id("max_id"), context.id("since_id")};
}

/// The page of a list that is newest first: ids within the paging bounds among the first `reach`, at most
/// `count` of them. Filters apply after the slice, as the service does, so a page may come back short.
QJsonArray page(RequestContext &context, const TweetStore::Ids &ids, qsizetype reach, const Paging &p,
                const TweetStyle &style, const std::function<bool(const TweetRecord &)> &keep)
{
    const TwitterJson json = context.json();
    QJsonArray out;
    int taken = 0;
    // Stops at the reach, at the end of the list, or once `count` ids inside the bounds have been
    // taken.
    for (qsizetype i = 0; i < std::min<qsizetype>(reach, qsizetype(ids.size())) && taken < p.count; ++i) {
        const qint64 id = ids[size_t(i)];
        // Example: ids 900, 800, 700 with max_id 800 and since_id 700 leave only 800, as max_id is
        // inclusive and since_id exclusive.
        if ((p.maxId && id > *p.maxId) || (p.sinceId && id <= *p.sinceId))
            continue;
        // Counted before the visibility and `keep` checks, so with count 20 and 5 of those ids
        // dropped the page holds 15.
        ++taken;
        const TweetRecord *tweet = context.services.world.tweet(id);
        if (tweet && context.services.world.isVisible(tweet->authorId) && (!keep || keep(*tweet)))
            out.append(json.tweet(*tweet, style));
    }
    return out;
}

TweetStyle style(const RequestContext &context)
{
    // Aggregate initialization fills TweetStyle's fields in their declared order, so this list
    // must follow that order.
    return {context.flag("trim_user", false), context.flag("include_entities", true),
            context.flag("include_user_entities", true), context.text("tweet_mode") == "extended"};
}

/// The user whose list is asked for (user_id or screen_name, else the caller), or none with `refusal` set
/// when that user is unknown, gone or not readable by the caller.
std::optional<UserRecord> listOwner(RequestContext &context, HttpResponse &refusal)
{
    World &world = context.services.world;
    // With neither user_id nor screen_name the caller's own list is meant; a named user that
    // resolves to no id is refused as a page that does not exist.
    const std::optional<qint64> id = context.namesUser() ? context.namedUser() : context.userId();
    const std::optional<UserRecord> user = id ? world.user(*id) : std::nullopt;
    // The order of checks sets which error wins: unknown or deleted, then suspended, then not
    // readable by the caller.
    if (!user || user->deleted)
        refusal = ApiError::pageDoesNotExist();
    else if (user->suspended)
        refusal = ApiError::userSuspended();
    else if (!world.canRead(context.userId(), user->id))
        refusal = ApiError::notAuthorized(context.http.path);
    else
        return user;
    return std::nullopt;
}

HttpResponse userTimeline(RequestContext &context)
{
    World &world = context.services.world;
    HttpResponse refusal;
    const std::optional<UserRecord> user = listOwner(context, refusal);
    if (!user)
        return refusal;
    // With include_rts false retweets (retweetedId not 0) are dropped after slicing, so the page
    // can come back short.
    const bool includeRetweets = context.flag("include_rts", true);
    return ApiError::json(200,
                          page(context, world.timeline(user->id), UserTimelineReach, paging(context, 20, 200),
                               style(context), [includeRetweets](const TweetRecord &tweet) {
                                   return includeRetweets || tweet.retweetedId == 0;
                               }));
}

HttpResponse retweetsOfMe(RequestContext &context)
{
    World &world = context.services.world;
    TweetStore::Ids retweeted;
    // Keeps the caller's own originals that have a non-zero retweetCount, in the timeline's
    // newest-first order.
    for (const qint64 id : world.timeline(context.userId())) {
        const TweetRecord *tweet = world.tweet(id);
        if (tweet && tweet->retweetedId == 0 && tweet->retweetCount > 0)
            retweeted.push_back(id);
    }
    return ApiError::json(
        200, page(context, retweeted, UserTimelineReach, paging(context, 20, 100), style(context), {}));
}

HttpResponse retweets(RequestContext &context)
{
    World &world = context.services.world;
    // The id comes from the path; an id that names no tweet, or a tweet whose author is hidden,
    // gives no status found.
    const std::optional<qint64> id = RequestContext::parseId(context.captures.value(0));
    const TweetRecord *tweet = id ? world.tweet(*id) : nullptr;
    if (!tweet || !world.isVisible(tweet->authorId))
        return ApiError::noStatusFound();
    const TweetStore::Ids ids = world.retweetsOf(*id);
    // Here the whole list is in reach and max_id and since_id are ignored; count defaults to 100
    // and is capped at 100.
    return ApiError::json(200,
                          page(context, ids, qsizetype(ids.size()),
                               {context.count("count", 100, 100), {}, {}}, style(context), {}));
}

/// The tweets a user liked, newest first: a seeded share of the tweets that mention the user, so the list
/// is the same on every start and needs no store of its own.
TweetStore::Ids favouritesOf(World &world, qint64 user)
{
    TweetStore::Ids liked;
    for (const qint64 id : world.mentionsOf(user)) {
        // Keeps the mentions whose hash of seed, user and tweet is divisible by 3, about a third
        // of them.
        if (SeededRandom::hash(world.seed(), quint64(user), quint64(id)) % 3 == 0)
            liked.push_back(id);
    }
    return liked;
}

HttpResponse favourites(RequestContext &context)
{
    World &world = context.services.world;
    HttpResponse refusal;
    const std::optional<UserRecord> user = listOwner(context, refusal);
    if (!user)
        return refusal;
    const TweetStore::Ids liked = favouritesOf(world, user->id);
    QJsonArray tweets
        = page(context, liked, qsizetype(liked.size()), paging(context, 20, 200), style(context), {});
    // Only on the caller's own likes is favorited forced to true; another user's likes keep what
    // the renderer wrote.
    if (user->id == context.userId()) {
        // toObject gives a copy, so the changed object must be assigned back through the reference
        // to land in the array.
        for (QJsonValueRef tweet : tweets) {
            QJsonObject object = tweet.toObject();
            object.insert("favorited", true);
            tweet = object;
        }
    }
    return ApiError::json(200, tweets);
}

HttpResponse mentions(RequestContext &context)
{
    // Always the caller's mentions; the paging bounds work as in the other lists.
    const TweetStore::Ids &ids = context.services.world.mentionsOf(context.userId());
    return ApiError::json(200,
                          page(context, ids, MentionsReach, paging(context, 20, 200), style(context), {}));
}
} // namespace

void TimelineEndpoints::install(Router &router)
{
    router.add(Host::Rest, {"GET"}, "/1.1/statuses/user_timeline\\.json", Signing::AccessToken,
               "statuses/user_timeline", userTimeline);
    router.add(Host::Rest, {"GET"}, "/1.1/statuses/retweets_of_me\\.json", Signing::AccessToken,
               "statuses/retweets_of_me", retweetsOfMe);
    router.add(Host::Rest, {"GET"}, "/1.1/statuses/retweets/([0-9]+)\\.json", Signing::AccessToken,
               "statuses/retweets/:id", retweets);
    router.add(Host::Rest, {"GET"}, "/1.1/statuses/mentions_timeline\\.json", Signing::AccessToken,
               "statuses/mentions_timeline", mentions);
    router.add(Host::Rest, {"GET"}, "/1.1/favorites/list\\.json", Signing::AccessToken, "favorites/list",
               favourites);
}

} // namespace velmorant::sandbox
