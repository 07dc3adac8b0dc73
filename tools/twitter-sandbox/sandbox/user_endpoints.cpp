/*
 * Answers the three account look-ups on the REST host from the world: users/lookup gives every
 * visible named account once, users/show one account, and verify_credentials the signed-in account
 * with its newest tweet. Each writes JSON through the request's TwitterJson, with include_entities
 * on unless the request turns it off.
 */
#include "user_endpoints.h"

#include "api_error.h"
#include "request_context.h"
#include "router.h"
#include "world.h"

#include <QJsonArray>
#include <QSet>

namespace velmorant::sandbox {

namespace {
constexpr qsizetype MaxUserIds = 100;

HttpResponse lookupUsers(RequestContext &context)
{
    if (!context.namesUser())
        return ApiError::missingParameter("user_id");
    qsizetype terms = 0;
    const QList<qint64> ids = context.namedUsers(&terms);
    // The limit counts the terms the request named, not the ids that resolved, so 101 names are
    // refused even if many of them match nobody.
    if (terms > MaxUserIds)
        return ApiError::tooManyTerms();
    const bool includeEntities = context.flag("include_entities", true);
    const TwitterJson json = context.json();
    QJsonArray users;
    QSet<qint64> seen;
    // Accounts keep the request's order; a repeated id or one the world does not show is skipped,
    // and when none is left the answer is an error rather than an empty array.
    for (const qint64 id : ids) {
        if (seen.contains(id) || !context.services.world.isVisible(id))
            continue;
        seen.insert(id);
        if (const std::optional<UserRecord> user = context.services.world.user(id))
            users.append(json.user(*user, includeEntities));
    }
    if (users.isEmpty())
        return ApiError::noUserMatches();
    return ApiError::json(200, users);
}

HttpResponse showUser(RequestContext &context)
{
    if (!context.namesUser())
        return ApiError::missingParameter("user_id");
    const std::optional<qint64> id = context.namedUser();
    const std::optional<UserRecord> user = id ? context.services.world.user(*id) : std::nullopt;
    // A deleted account reads as not found; a suspended one gets its own error.
    if (!user || user->deleted)
        return ApiError::userNotFound();
    if (user->suspended)
        return ApiError::userSuspended();
    return ApiError::json(200, context.json().user(*user, context.flag("include_entities", true)));
}

/// The signed-in user, with the newest tweet as "status" (without its author, as the service writes it).
HttpResponse verifyCredentials(RequestContext &context)
{
    World &world = context.services.world;
    const std::optional<UserRecord> user = world.user(context.userId());
    // A token for a deleted or suspended account fails as unauthenticated rather than as not
    // found.
    if (!user || user->deleted || user->suspended)
        return ApiError::couldNotAuthenticate();
    const TwitterJson json = context.json();
    QJsonObject object = json.user(*user, context.flag("include_entities", true));
    const TweetStore::Ids &timeline = world.timeline(user->id);
    if (!context.flag("skip_status", false) && !timeline.empty()) {
        // The front of the timeline is taken as the newest tweet; skip_status=true leaves status
        // out.
        if (const TweetRecord *newest = world.tweet(timeline.front())) {
            TweetStyle style;
            style.extended = context.text("tweet_mode") == "extended";
            QJsonObject status = json.tweet(*newest, style);
            status.remove("user");
            object.insert("status", status);
        }
    }
    return ApiError::json(200, object);
}
} // namespace

void UserEndpoints::install(Router &router)
{
    router.add(Host::Rest, {"GET", "POST"}, "/1.1/users/lookup\\.json", Signing::AccessToken, "users/lookup",
               lookupUsers);
    router.add(Host::Rest, {"GET"}, "/1.1/users/show\\.json", Signing::AccessToken, "users/show/:id",
               showUser);
    router.add(Host::Rest, {"GET"}, "/1.1/account/verify_credentials\\.json", Signing::AccessToken,
               "account/verify_credentials", verifyCredentials);
}

} // namespace velmorant::sandbox
