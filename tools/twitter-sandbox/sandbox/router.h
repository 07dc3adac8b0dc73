#pragma once

#include "http_message.h"
#include "oauth_verifier.h"
#include "sandbox_host.h"

#include <QRegularExpression>
#include <QStringList>
#include <functional>

namespace velmorant::sandbox {

struct RequestContext;
using EndpointHandler = std::function<HttpResponse(RequestContext &)>;

struct Route
{
    Host host = Host::Rest;
    QStringList methods;
    QRegularExpression path; // the whole path must match
    Signing signing = Signing::AccessToken;
    QString family; // the rate-limit family; empty for endpoints without windows
    EndpointHandler handler;
};

/// The endpoints of the three hosts, by method and path.
class Router
{
public:
    struct Match
    {
        const Route *route = nullptr;
        QStringList captures;
    };

    void add(Host host, const QStringList &methods, const QString &pathPattern, Signing signing,
             const QString &family, EndpointHandler handler);
    /// The route for the request; a path that exists under another method is not a match.
    Match find(Host host, const QByteArray &method, const QByteArray &path) const;
    const QList<Route> &routes() const { return m_routes; }

private:
    QList<Route> m_routes;
};

} // namespace velmorant::sandbox
