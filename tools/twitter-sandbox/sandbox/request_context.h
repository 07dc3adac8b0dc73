#pragma once

#include "http_message.h"
#include "oauth_verifier.h"
#include "request_fields.h"
#include "twitter_json.h"

#include <QStringList>
#include <optional>

namespace velmorant::sandbox {

class World;
class TokenStore;
class MediaStore;
class PictureRenderer;
class VideoClips;
class PostingLimits;
class RateLimiter;
class Router;
struct LogEntry;
struct SandboxSettings;

/// The state that endpoints read and change.
struct SandboxServices
{
    World &world;
    TokenStore &tokens;
    MediaStore &media;
    PictureRenderer &pictures;
    VideoClips &clips;
    PostingLimits &posting;
    SandboxSettings &settings;
    RateLimiter &rateLimits;
    const Router &router;
    QString imageBaseUrl;
};

/// One request as an endpoint sees it: its parameters, who signed it, the time, and its log entry.
struct RequestContext
{
    const HttpRequest &http;
    const RequestFields &fields;
    QStringList captures; // groups of the route's path pattern
    const OAuthCheck &oauth;
    qint64 nowMsecs;
    LogEntry &log;
    SandboxServices &services;

    qint64 userId() const { return oauth.userId; }
    TwitterJson json() const;
    std::optional<QString> text(const QString &name) const { return fields.text(name); }
    /// A decimal id parameter; none when absent or not a positive number.
    std::optional<qint64> id(const QString &name) const;
    /// The ids of a comma-joined list, unreadable entries left out; `terms` gets the number of entries.
    QList<qint64> idList(const QString &name, qsizetype *terms = nullptr) const;
    /// "count" and the like: the default when absent or unreadable, clamped to [1, maximum].
    int count(const QString &name, int fallback, int maximum) const;
    /// "true"/"1"/"t" or "false"/"0"/"f"; the default otherwise.
    bool flag(const QString &name, bool fallback) const;

    /// Whether the request names a user by id or by screen name.
    bool namesUser(const QString &idName = QStringLiteral("user_id"),
                   const QString &screenNameName = QStringLiteral("screen_name")) const;
    /// The user the id names, or else the screen name (any case); none when it names nobody known.
    std::optional<qint64> namedUser(const QString &idName = QStringLiteral("user_id"),
                                    const QString &screenNameName = QStringLiteral("screen_name")) const;
    /// The users of the comma-joined "user_id" and "screen_name" lists, ids first, unknown ones left out;
    /// `terms` gets the number of entries of both lists.
    QList<qint64> namedUsers(qsizetype *terms) const;

    /// A strict decimal id ("123"), or none.
    static std::optional<qint64> parseId(const QString &text);
};

} // namespace velmorant::sandbox
