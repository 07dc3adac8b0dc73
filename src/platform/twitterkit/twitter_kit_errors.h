#pragma once

#include "platform/foundation/error.h"

#include <QByteArray>
#include <QString>

namespace velmorant::platform {

/// Domain of the sign-in kit's login failures (a cancelled or refused sign-in, a revoked session). The
/// app treats every error of this domain as a missing login, whatever its code.
inline const QString TwitterKitLoginErrorDomain = QStringLiteral("velmorant.twitterkit.login");

/// Codes of the login domain.
namespace TwitterKitLoginError {
/// The user did not finish: refused on the authorization page, cancelled, or let the wait run out. It
/// carries the authentication code, so every layer reads it as "not signed in".
constexpr qint64 cancelled = -1013;
/// A token answer of the service could not be read.
constexpr qint64 badTokenAnswer = 2;
} // namespace TwitterKitLoginError

/// Domain of the kit's own refusals, made before anything is sent.
inline const QString TwitterKitErrorDomain = QStringLiteral("velmorant.twitterkit");

namespace TwitterKitError {
/// The consumer key and secret are not configured, so nothing can be signed.
constexpr qint64 notConfigured = 1;
/// A request for the signed-in user while nobody is signed in.
constexpr qint64 notSignedIn = 2;
/// The method or the address cannot make a request.
constexpr qint64 invalidRequest = 3;
/// A step of an upload answered without what the next step needs.
constexpr qint64 unexpectedAnswer = 4;
/// The service failed to process an uploaded video.
constexpr qint64 mediaProcessingFailed = 5;
} // namespace TwitterKitError

/// Domain of Twitter's own error answers: the code is the first code of the answer's "errors" list.
inline const QString TwitterKitAPIErrorDomain = QStringLiteral("velmorant.twitterkit.api");
/// Twitter's code for an exhausted rate-limit window.
constexpr qint64 TwitterAPIRateLimitExceededCode = 88;

/// User-info key of the HTTP status of a failed answer (errors of the API and HTTP domains).
inline const QString TwitterKitStatusCodeKey = QStringLiteral("velmorant.twitterkit.statusCode");

/// Domain of answers that are not the JSON they should be; the code is QJsonParseError's, or -1 when the
/// JSON parsed but lacks what was expected.
inline const QString TwitterKitJSONErrorDomain = QStringLiteral("velmorant.twitterkit.json");

/// The code of the JSON domain for an answer that parsed but is not what it should be.
constexpr qint64 TwitterKitMalformedAnswerCode = -1;

Error twitterKitError(qint64 code, const QString &description);
/// The JSON domain's error of an answer that parsed but cannot be used as it stands.
Error malformedAnswerError(const QString &description);
Error twitterKitLoginError(qint64 code, const QString &description);
/// The JSON error of data that does not parse; none when it parses.
OptionalError jsonParseError(const QByteArray &data);

} // namespace velmorant::platform
