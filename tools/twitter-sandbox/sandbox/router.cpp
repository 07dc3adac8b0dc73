/*
 * Holds routes in the order added and returns the first whose host, method and whole path fit. An
 * earlier, broader pattern therefore hides a later one for the same host and method.
 */
#include "router.h"

namespace velmorant::sandbox {

void Router::add(Host host, const QStringList &methods, const QString &pathPattern, Signing signing,
                 const QString &family, EndpointHandler handler)
{
    // Anchoring here makes a pattern match the full path, never just a piece of it.
    m_routes.append({host, methods, QRegularExpression(QRegularExpression::anchoredPattern(pathPattern)),
                     signing, family, std::move(handler)});
}

Router::Match Router::find(Host host, const QByteArray &method, const QByteArray &path) const
{
    const QString pathText = QString::fromUtf8(path);
    for (const Route &route : m_routes) {
        // Methods compare without case; the method bytes are read as Latin-1 and the path as
        // UTF-8.
        if (route.host != host || !route.methods.contains(QString::fromLatin1(method), Qt::CaseInsensitive))
            continue;
        const QRegularExpressionMatch match = route.path.match(pathText);
        if (!match.hasMatch())
            continue;
        Match found {&route, {}};
        // Groups from 1 on, in order; an optional group that took no part appears as an empty
        // string.
        for (int i = 1; i <= match.lastCapturedIndex(); ++i)
            found.captures.append(match.captured(i));
        return found;
    }
    return {};
}

} // namespace velmorant::sandbox
