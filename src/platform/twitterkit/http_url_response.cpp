#include "http_url_response.h"

#include "platform/foundation/network_error.h"
#include "twitter_kit_errors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <algorithm>
#include <limits>

namespace velmorant::platform {

namespace {

/// A code as a whole number, or as its decimal text ("88"): some servers quote it.
std::optional<qint64> errorCode(const QJsonValue &code)
{
    if (code.isString()) {
        bool ok = false;
        const qint64 number = code.toString().toLongLong(&ok);
        return ok ? std::optional(number) : std::nullopt;
    }
    constexpr qint64 none = std::numeric_limits<qint64>::min();
    const qint64 number = code.isDouble() ? code.toInteger(none) : none;
    return number != none ? std::optional(number) : std::nullopt;
}

/// Twitter's {"errors":[{"code":N,"message":"…"}]}, or the upload host's {"error":"…"}.
std::pair<std::optional<qint64>, QString> twitterError(const QByteArray &body)
{
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    const QJsonValue errors = object.value(QLatin1String("errors"));
    if (errors.isArray()) {
        const QJsonObject first = errors.toArray().at(0).toObject();
        return {errorCode(first.value(QLatin1String("code"))),
                first.value(QLatin1String("message")).toString()};
    }
    return {std::nullopt, object.value(QLatin1String("error")).toString()};
}

} // namespace

std::optional<QByteArray> HttpUrlResponse::valueForHTTPHeaderField(QByteArrayView name) const
{
    for (const auto &[field, value] : headerFields) {
        if (field.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

std::optional<HttpUrlResponse> HttpUrlResponse::fromReply(QNetworkReply &reply)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return std::nullopt;
    return HttpUrlResponse {reply.url(), status.toInt(), reply.rawHeaderPairs()};
}

namespace {

/// Whether the body is shorter than the length the server announced. A compressed answer is unpacked
/// by Qt, so its body is not measured against the length on the wire.
bool bodyCutShort(const QNetworkReply &reply, const QByteArray &body)
{
    const QByteArray encoding = reply.rawHeader("Content-Encoding").trimmed().toLower();
    if (!encoding.isEmpty() && encoding != "identity")
        return false;
    bool known = false;
    const qint64 announced = reply.header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    return known && body.size() < announced;
}

} // namespace

OptionalError errorFromReply(QNetworkReply &reply, const QByteArray &body)
{
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 400) {
        const auto [code, message] = twitterError(body);
        const QString reason = message.isEmpty()
            ? reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString()
            : message;
        Error error {code ? TwitterKitAPIErrorDomain : HttpErrorDomain,
                     code.value_or(status),
                     reason.isEmpty() ? QStringLiteral("The server answered with status %1.").arg(status)
                                      : reason,
                     {{TwitterKitStatusCodeKey, status}}};
        if (!reason.isEmpty())
            error.userInfo.insert(Error::FailureReasonKey, reason);
        return error;
    }
    // Qt cuts a stalled transfer off as if it had been cancelled; the kit never cancels a request whose
    // answer is still awaited, so with a time-out armed that is the time-out.
    if (reply.error() == QNetworkReply::OperationCanceledError && reply.request().transferTimeout() > 0)
        return Error {
            UrlErrorDomain, UrlError::TimedOut, QStringLiteral("The server did not answer in time."), {}};
    // A status that arrived with a transport failure is an answer cut short: the connection's fault.
    if (reply.error() != QNetworkReply::NoError)
        return errorFromNetworkError(reply.error(), reply.errorString());
    // Qt finishes a reply whose connection closed in the middle of the body without an error when the
    // close is handled before the rest of the read, so the length the server announced is the check.
    if (bodyCutShort(reply, body))
        return Error {UrlErrorDomain,
                      UrlError::NetworkConnectionLost,
                      QStringLiteral("The connection was lost before the whole answer arrived."),
                      {}};
    return std::nullopt;
}

void setTransferTimeout(QNetworkRequest &request, Duration timeout)
{
    request.setTransferTimeout(
        int(std::clamp<Duration::rep>(timeout.count(), 1, std::numeric_limits<int>::max())));
}

} // namespace velmorant::platform
