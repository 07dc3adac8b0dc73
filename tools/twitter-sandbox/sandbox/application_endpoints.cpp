/*
 * Serves application/rate_limit_status. For each distinct route family the router knows, it
 * reports the caller's current window from the rate limiter, grouped under the family's first path
 * segment. install registers this handler for GET on the REST host with access-token signing.
 */
#include "application_endpoints.h"

#include "api_error.h"
#include "rate_limiter.h"
#include "request_context.h"
#include "router.h"

#include <QJsonObject>
#include <QSet>

namespace velmorant::sandbox {

namespace {
HttpResponse rateLimitStatus(RequestContext &context)
{
    // resources=statuses,users limits the answer to those groups; when the parameter is absent or
    // empty, every group is listed.
    const QStringList wanted = context.text("resources").value_or(QString()).split(u',', Qt::SkipEmptyParts);
    RateLimiter &limits = context.services.rateLimits;
    QJsonObject resources;
    QSet<QString> seen;
    for (const Route &route : context.services.router.routes()) {
        const QString group = route.family.section(u'/', 0, 0);
        // Routes sharing a family are reported once, and routes with no family are skipped.
        if (route.family.isEmpty() || seen.contains(route.family)
            || (!wanted.isEmpty() && !wanted.contains(group)))
            continue;
        seen.insert(route.family);
        const RateLimiter::Window window = limits.peek(context.oauth.token, route.family, context.nowMsecs);
        // The group's object is read, extended and written back, because QJsonObject::value
        // returns a copy.
        QJsonObject members = resources.value(group).toObject();
        members.insert(u'/' + route.family,
                       QJsonObject {{"limit", window.limit},
                                    {"remaining", window.remaining},
                                    {"reset", QJsonValue((window.resetMsecs + 999) / 1000)}});
        resources.insert(group, members);
    }
    return ApiError::json(
        200,
        QJsonObject {{"rate_limit_context", QJsonObject {{"access_token", context.oauth.token}}},
                     {"resources", resources}});
}
} // namespace

void ApplicationEndpoints::install(Router &router)
{
    router.add(Host::Rest, {"GET"}, "/1.1/application/rate_limit_status\\.json", Signing::AccessToken,
               "application/rate_limit_status", rateLimitStatus);
}

} // namespace velmorant::sandbox
