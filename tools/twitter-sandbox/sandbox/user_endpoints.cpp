#include "user_endpoints.h"

#include "api_error.h"
#include "request_context.h"
#include "router.h"
#include "world.h"

#include <QJsonArray>
#include <QSet>

namespace velmorant::sandbox {

namespace {
constexpr qsizetype MaxIds = 100;

HttpResponse lookup(RequestContext &context)
{
    if (!context.fields.has("user_id"))
        return ApiError::missingParameter("user_id");
    qsizetype terms = 0;
    const QList<qint64> ids = context.idList("user_id", &terms);
    if (terms > MaxIds)
        return ApiError::tooManyTerms();
    const bool includeEntities = context.flag("include_entities", true);
    const TwitterJson json = context.json();
    QJsonArray users;
    QSet<qint64> seen;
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

HttpResponse show(RequestContext &context)
{
    if (!context.fields.has("user_id"))
        return ApiError::missingParameter("user_id");
    const std::optional<qint64> id = context.id("user_id");
    const std::optional<UserRecord> user = id ? context.services.world.user(*id) : std::nullopt;
    if (!user || user->deleted)
        return ApiError::userNotFound();
    if (user->suspended)
        return ApiError::userSuspended();
    return ApiError::json(200, context.json().user(*user, context.flag("include_entities", true)));
}
} // namespace

void UserEndpoints::install(Router &router)
{
    router.add(Host::Rest, {"GET", "POST"}, "/1.1/users/lookup\\.json", Signing::AccessToken, "users/lookup",
               lookup);
    router.add(Host::Rest, {"GET"}, "/1.1/users/show\\.json", Signing::AccessToken, "users/show", show);
}

} // namespace velmorant::sandbox
