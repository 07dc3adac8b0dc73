#pragma once

#include "http_message.h"

#include <QJsonValue>
#include <QString>

namespace velmorant::sandbox {

/// Twitter's answers: JSON bodies, and the error bodies {"errors":[{"code":N,"message":"..."}]} with the
/// status and text that go with each code.
class ApiError
{
public:
    static HttpResponse json(int status, const QJsonValue &value);
    static HttpResponse error(int status, int code, const QString &message);
    /// The upload host's own error shape: {"request":"/1.1/media/upload.json","error":"..."}.
    static HttpResponse uploadError(int status, const QString &message);
    /// A protected account's tweets or lists asked for by someone who does not follow it: 401 in the
    /// {"request","error"} shape, not the "errors" list.
    static HttpResponse notAuthorized(const QByteArray &path);

    static HttpResponse tooManyTerms(); // 400/18, more than 100 ids
    static HttpResponse missingParameter(const QString &name); // 400/38
    static HttpResponse noUserMatches(); // 404/17
    static HttpResponse couldNotAuthenticate(); // 401/32
    static HttpResponse pageDoesNotExist(); // 404/34
    static HttpResponse userNotFound(); // 404/50
    static HttpResponse userSuspended(); // 403/63
    static HttpResponse rateLimitExceeded(); // 429/88
    static HttpResponse invalidToken(); // 401/89
    static HttpResponse overCapacity(); // 503/130
    static HttpResponse internalError(); // 500/131
    static HttpResponse timestampOutOfBounds(); // 401/135
    static HttpResponse noStatusFound(); // 404/144
    static HttpResponse notAuthorizedToSeeStatus(); // 403/179, a protected account's tweet
    static HttpResponse cannotFollowSelf(); // 403/158
    static HttpResponse followLimit(); // 403/161
    static HttpResponse missingStatus(); // 400/170
    static HttpResponse updateLimit(); // 403/185
    static HttpResponse statusTooLong(); // 403/186
    static HttpResponse duplicateStatus(); // 403/187
    static HttpResponse badAuthenticationData(); // 400/215
    static HttpResponse invalidMedia(); // 400/324
    static HttpResponse callbackNotApproved(); // 403/415
    static HttpResponse invalidParameter(); // 400/195, e.g. a cursor the server never issued
    static HttpResponse replyTargetGone(); // 403/385, a reply to a tweet deleted or hidden from the poster
    /// A request refused below the interface (unreadable, too slow, too large): the status with its
    /// reason phrase, and the error body every other answer uses.
    static HttpResponse httpRefusal(int status);
};

} // namespace velmorant::sandbox
