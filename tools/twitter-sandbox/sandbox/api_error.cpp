/*
 * Builds the sandbox's canned HTTP answers. Every helper goes through json, which serialises an
 * array or object compactly under a UTF-8 JSON content type. error wraps one code and message in
 * an "errors" list, and each named error pairs a fixed HTTP status with its interface code and
 * text. uploadError and notAuthorized use the flatter request/error shape instead. httpRefusal
 * reuses the "errors" shape and also marks the connection for closing.
 */
#include "api_error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace velmorant::sandbox {

namespace {
const QByteArray JsonType = "application/json;charset=utf-8";
}

HttpResponse ApiError::json(int status, const QJsonValue &value)
{
    const QJsonDocument document
        = value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    return HttpResponse::withBody(status, JsonType, document.toJson(QJsonDocument::Compact));
}

HttpResponse ApiError::error(int status, int code, const QString &message)
{
    // e.g. error(404, 50, "User not found.") gives status 404 with
    // {"errors":[{"code":50,"message":"User not found."}]}.
    return json(status,
                QJsonObject {{"errors", QJsonArray {QJsonObject {{"code", code}, {"message", message}}}}});
}

HttpResponse ApiError::uploadError(int status, const QString &message)
{
    // The request field is always the upload endpoint, whichever upload call failed.
    return json(status, QJsonObject {{"request", "/1.1/media/upload.json"}, {"error", message}});
}

HttpResponse ApiError::notAuthorized(const QByteArray &path)
{
    // The path bytes are decoded as UTF-8 into the request field.
    return json(401, QJsonObject {{"request", QString::fromUtf8(path)}, {"error", "Not authorized."}});
}

HttpResponse ApiError::tooManyTerms()
{
    return error(400, 18, "Too many terms specified in query.");
}
HttpResponse ApiError::missingParameter(const QString &name)
{
    // e.g. missingParameter("screen_name") gives the message "screen_name parameter is missing.".
    return error(400, 38, QStringLiteral("%1 parameter is missing.").arg(name));
}
HttpResponse ApiError::noUserMatches()
{
    return error(404, 17, "No user matches for specified terms.");
}
HttpResponse ApiError::couldNotAuthenticate()
{
    return error(401, 32, "Could not authenticate you.");
}
HttpResponse ApiError::pageDoesNotExist()
{
    return error(404, 34, "Sorry, that page does not exist");
}
HttpResponse ApiError::userNotFound()
{
    return error(404, 50, "User not found.");
}
HttpResponse ApiError::userSuspended()
{
    return error(403, 63, "User has been suspended.");
}
HttpResponse ApiError::rateLimitExceeded()
{
    return error(429, 88, "Rate limit exceeded");
}
HttpResponse ApiError::invalidToken()
{
    return error(401, 89, "Invalid or expired token.");
}
HttpResponse ApiError::overCapacity()
{
    return error(503, 130, "Over capacity");
}
HttpResponse ApiError::internalError()
{
    return error(500, 131, "Internal error");
}
HttpResponse ApiError::timestampOutOfBounds()
{
    return error(401, 135, "Timestamp out of bounds.");
}
HttpResponse ApiError::noStatusFound()
{
    return error(404, 144, "No status found with that ID.");
}
HttpResponse ApiError::notAuthorizedToSeeStatus()
{
    return error(403, 179, "Sorry, you are not authorized to see this status.");
}
HttpResponse ApiError::cannotFollowSelf()
{
    return error(403, 158, "You can't follow yourself.");
}
HttpResponse ApiError::followLimit()
{
    return error(403, 161, "You are unable to follow more people at this time.");
}
HttpResponse ApiError::missingStatus()
{
    return error(400, 170, "Missing required parameter: status.");
}
HttpResponse ApiError::updateLimit()
{
    return error(403, 185, "User is over daily status update limit.");
}
HttpResponse ApiError::statusTooLong()
{
    return error(403, 186, "Tweet needs to be a bit shorter.");
}
HttpResponse ApiError::duplicateStatus()
{
    return error(403, 187, "Status is a duplicate.");
}
HttpResponse ApiError::badAuthenticationData()
{
    return error(400, 215, "Bad Authentication data.");
}
HttpResponse ApiError::invalidMedia()
{
    return error(400, 324, "The validation of media ids failed.");
}
HttpResponse ApiError::callbackNotApproved()
{
    return error(403, 415, "Callback URL not approved for this client application.");
}

HttpResponse ApiError::invalidParameter()
{
    // The code and text are fixed, so the answer does not name which parameter was rejected.
    return error(400, 195, "Missing or invalid url parameter.");
}

HttpResponse ApiError::replyTargetGone()
{
    return error(403, 385, "You attempted to reply to a Tweet that is deleted or not visible to you.");
}

HttpResponse ApiError::httpRefusal(int status)
{
    // No interface error code exists for these; 0 tells a client to go by the status.
    HttpResponse response = error(status, 0, QString::fromLatin1(HttpResponse::reasonPhrase(status)));
    // Only this helper sets closeConnection; the others leave it as HttpResponse::withBody returns
    // it.
    response.closeConnection = true;
    return response;
}

} // namespace velmorant::sandbox
