/*
 * Serves four REST routes over the World's follow graph: lookup, show, create and destroy. The
 * lookup and show handlers only read: they call world.follows in both directions to build their
 * JSON. The create and destroy handlers share changeFollow, which checks the target and then edits
 * the graph through FollowGraph::follow or unfollow. Each handler returns either an ApiError
 * response or JSON with status 200.
 */
#include "friendship_endpoints.h"

#include "api_error.h"
#include "posting_limits.h"
#include "request_context.h"
#include "router.h"
#include "sandbox_settings.h"
#include "world.h"

#include <QJsonArray>
#include <QSet>

namespace velmorant::sandbox {

namespace {
// This is the cap on the terms counted by namedUsers, checked before any user is looked up.
constexpr qsizetype MaxFriendshipIds = 100;

HttpResponse lookupFriendships(RequestContext &context)
{
    if (!context.namesUser())
        return ApiError::missingParameter("user_id");
    // The cap is compared with the count that namedUsers reports through this pointer, not with
    // the length of ids.
    qsizetype terms = 0;
    const QList<qint64> ids = context.namedUsers(&terms);
    if (terms > MaxFriendshipIds)
        return ApiError::tooManyTerms();
    World &world = context.services.world;
    const qint64 me = context.userId();
    QJsonArray answer;
    QSet<qint64> seen;
    // Repeated and invisible ids are skipped, so the answer can be shorter than the request and
    // keeps the order of first appearance. For example, ids 5,9,5 with 9 invisible give one entry,
    // for 5.
    for (const qint64 id : ids) {
        if (seen.contains(id) || !world.isVisible(id))
            continue;
        seen.insert(id);
        const std::optional<UserRecord> user = world.user(id);
        QJsonArray connections;
        // Both directions are tested. A mutual follow lists "following" and then "followed_by",
        // and "none" appears only when neither edge exists.
        if (world.follows(me, id))
            connections.append("following");
        if (world.follows(id, me))
            connections.append("followed_by");
        if (connections.isEmpty())
            connections.append("none");
        answer.append(QJsonObject {{"name", user->name},
                                   {"screen_name", user->screenName},
                                   {"id", QJsonValue(id)},
                                   {"id_str", QString::number(id)},
                                   {"connections", connections}});
    }
    return ApiError::json(200, answer);
}

// Returns nullopt both when the parameters name no user and when the world has no record for the
// id.
std::optional<UserRecord> party(RequestContext &context, const QString &idName, const QString &screenName)
{
    const std::optional<qint64> id = context.namedUser(idName, screenName);
    return id ? context.services.world.user(*id) : std::nullopt;
}

HttpResponse showFriendship(RequestContext &context)
{
    // Each party must be named by its id or screen-name parameter. Whichever form is missing, the
    // error names the id parameter.
    if (!context.namesUser("source_id", "source_screen_name"))
        return ApiError::missingParameter("source_id");
    if (!context.namesUser("target_id", "target_screen_name"))
        return ApiError::missingParameter("target_id");
    const std::optional<UserRecord> source = party(context, "source_id", "source_screen_name");
    const std::optional<UserRecord> target = party(context, "target_id", "target_screen_name");
    // A deleted account answers the same as an unknown one.
    if (!source || !target || source->deleted || target->deleted)
        return ApiError::userNotFound();
    World &world = context.services.world;
    // Each edge is read once. The target object mirrors these values, and can_dm is true only when
    // the target follows the source.
    const bool following = world.follows(source->id, target->id);
    const bool followedBy = world.follows(target->id, source->id);
    const QJsonObject sourceObject {{"id", QJsonValue(source->id)},
                                    {"id_str", QString::number(source->id)},
                                    {"screen_name", source->screenName},
                                    {"following", following},
                                    {"followed_by", followedBy},
                                    {"live_following", false},
                                    {"following_received", QJsonValue::Null},
                                    {"following_requested", QJsonValue::Null},
                                    {"notifications_enabled", QJsonValue::Null},
                                    {"can_dm", followedBy},
                                    {"blocking", QJsonValue::Null},
                                    {"blocked_by", QJsonValue::Null},
                                    {"muting", QJsonValue::Null},
                                    {"want_retweets", QJsonValue::Null},
                                    {"all_replies", QJsonValue::Null},
                                    {"marked_spam", QJsonValue::Null}};
    // Seen from the target, the two flags swap: its "following" is the source's followed_by.
    const QJsonObject targetObject {{"id", QJsonValue(target->id)},
                                    {"id_str", QString::number(target->id)},
                                    {"screen_name", target->screenName},
                                    {"following", followedBy},
                                    {"followed_by", following},
                                    {"following_received", QJsonValue::Null},
                                    {"following_requested", QJsonValue::Null}};
    return ApiError::json(
        200,
        QJsonObject {{"relationship", QJsonObject {{"source", sourceObject}, {"target", targetObject}}}});
}

HttpResponse changeFollow(RequestContext &context, bool follow)
{
    if (!context.namesUser())
        return ApiError::missingParameter("user_id");
    const std::optional<UserRecord> target = party(context, "user_id", "screen_name");
    if (!target || target->deleted)
        return ApiError::userNotFound();
    // Suspension is checked after deletion, so a deleted and suspended account reports "user not
    // found".
    if (target->suspended)
        return ApiError::userSuspended();
    World &world = context.services.world;
    const qint64 me = context.userId();
    // Following or unfollowing yourself is refused only after the target has been found and
    // checked.
    if (target->id == me)
        return ApiError::cannotFollowSelf();
    if (follow) {
        // Following someone you already follow uses none of the follow limit and changes nothing,
        // but still returns 200 with the user.
        if (!world.follows(me, target->id)) {
            if (!context.services.posting.takeFollow(me, context.nowMsecs,
                                                     context.services.settings.followLimit))
                return ApiError::followLimit();
            world.graph().follow(me, target->id);
        }
    } else {
        // Unfollow takes no limit and has no precondition: removing an edge that does not exist
        // leaves the graph unchanged and still returns 200.
        world.graph().unfollow(me, target->id);
    }
    // Reads the target from the world again after the change to build the user JSON.
    return ApiError::json(200, context.json().user(*world.user(target->id)));
}
} // namespace

void FriendshipEndpoints::install(Router &router)
{
    // The GET routes pass a name in the fifth argument, and the two POST routes pass an empty
    // value there.
    router.add(Host::Rest, {"GET"}, "/1.1/friendships/lookup\\.json", Signing::AccessToken,
               "friendships/lookup", lookupFriendships);
    router.add(Host::Rest, {"GET"}, "/1.1/friendships/show\\.json", Signing::AccessToken, "friendships/show",
               showFriendship);
    router.add(Host::Rest, {"POST"}, "/1.1/friendships/create\\.json", Signing::AccessToken, {},
               [](RequestContext &context) { return changeFollow(context, true); });
    router.add(Host::Rest, {"POST"}, "/1.1/friendships/destroy\\.json", Signing::AccessToken, {},
               [](RequestContext &context) { return changeFollow(context, false); });
}

} // namespace velmorant::sandbox
