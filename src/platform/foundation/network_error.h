#pragma once

#include "error.h"

#include <QNetworkReply>

namespace velmorant::platform {

/// URL-loading codes the app reads. Connection failures lie from -1009 to -1000, and only they do:
/// anything else (a malformed address, TLS, a protocol fault) maps outside that range.
namespace UrlError {
constexpr qint64 Cancelled = -999;
constexpr qint64 TimedOut = -1001;
constexpr qint64 CannotFindHost = -1003;
constexpr qint64 CannotConnectToHost = -1004;
constexpr qint64 NetworkConnectionLost = -1005;
constexpr qint64 NotConnectedToInternet = -1009;
constexpr qint64 BadServerResponse = -1011;
constexpr qint64 UnsupportedUrl = -1030;
constexpr qint64 SecureConnectionFailed = -1200;
constexpr qint64 Unknown = -1;
} // namespace UrlError

/// The app's code for a Qt network failure. NoError gives 0.
qint64 urlErrorCode(QNetworkReply::NetworkError error);

/// An error of UrlErrorDomain for a Qt network failure, or none for NoError. Replies that arrived with a
/// failing HTTP status map to BadServerResponse; callers that care report those by their status.
OptionalError errorFromNetworkError(QNetworkReply::NetworkError error, const QString &description);

} // namespace velmorant::platform
