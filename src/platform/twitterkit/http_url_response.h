#pragma once

#include "platform/dispatch/clock.h"
#include "platform/foundation/error.h"

#include <QByteArray>
#include <QList>
#include <QUrl>
#include <optional>
#include <utility>

class QNetworkReply;
class QNetworkRequest;

namespace velmorant::platform {

/// What an HTTP answer carried besides its body: the address, the status and the header fields.
struct HttpUrlResponse
{
    QUrl url;
    int statusCode = 0;
    QList<std::pair<QByteArray, QByteArray>> headerFields;

    /// The value of a header field; names compare without regard to case, as HTTP wants.
    std::optional<QByteArray> valueForHTTPHeaderField(QByteArrayView name) const;

    /// The response part of a finished reply; none when no HTTP answer arrived at all.
    static std::optional<HttpUrlResponse> fromReply(QNetworkReply &reply);
};

/// The error of a finished reply, or none for a successful answer. A failing HTTP status gives Twitter's
/// own error (domain and code of its "errors" list) when the body carries one, else an error of the HTTP
/// domain with the status as code; both keep the status and the server's message. A reply that never
/// brought a whole answer gives the mapped network error (-1001, -1004, -1005, ...).
/// A request whose transfer time-out has passed is cut off and reported as timed out (-1001).
OptionalError errorFromReply(QNetworkReply &reply, const QByteArray &body);

/// Arms the transfer time-out: the request fails once no byte has moved for that long.
void setTransferTimeout(QNetworkRequest &request, Duration timeout);

} // namespace velmorant::platform
