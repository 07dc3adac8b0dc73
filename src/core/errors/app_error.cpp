/*
 * Sorts platform errors into the app's kinds and turns kinds back into errors of the app's domain.
 * errorKind tries its rules in a fixed order. userMessage prefers the description of the app's
 * message error and otherwise falls back to the kind's text. code and message map a kind to the
 * app's code and to its localized text, and makeError builds an app-domain error from both.
 */
#include "app_error.h"

#include "core/utils/localized_string.h"
#include "platform/twitterkit/twitter_kit_errors.h"

namespace velmorant {

AppErrorKind errorKind(const Error &error)
{
    const bool ownDomain = error.domain == AppErrorDomain;
    if (ownDomain && error.code == AppErrorCode::internetConnectionTimeout)
        return AppErrorKind::internetConnectionTimeout;
    // Any domain counts here, so a -1005 from the network layer is a lost connection. The app's
    // own -1001 also lies in this range, which is why the time-out test must come first.
    if (error.code >= AppErrorCode::lostConnectionLowest && error.code <= AppErrorCode::lostConnectionHighest)
        return AppErrorKind::noInternetConnection;
    // Unlike the time-out and permissions codes, this code matches in any domain.
    if (error.code == AppErrorCode::authentication)
        return AppErrorKind::authentication;
    if (error.domain == platform::TwitterKitLoginErrorDomain)
        return AppErrorKind::authentication;
    if (ownDomain && error.code == AppErrorCode::permissions)
        return AppErrorKind::permissions;
    return AppErrorKind::other;
}

std::optional<QString> userMessage(const Error &error)
{
    // A message error with an empty description falls through to errorKind. Its code 1 matches no
    // rule, so the kind is other and the result is nothing.
    if (error.domain == AppErrorDomain && error.code == AppErrorCode::message
        && !error.localizedDescription().isEmpty())
        return error.localizedDescription();
    return message(errorKind(error));
}

qint64 code(AppErrorKind kind)
{
    switch (kind) {
    case AppErrorKind::noInternetConnection:
        return AppErrorCode::noInternetConnection;
    case AppErrorKind::internetConnectionTimeout:
        return AppErrorCode::internetConnectionTimeout;
    case AppErrorKind::authentication:
        return AppErrorCode::authentication;
    case AppErrorKind::permissions:
        return AppErrorCode::permissions;
    case AppErrorKind::other:
        break;
    }
    return AppErrorCode::other;
}

std::optional<QString> message(AppErrorKind kind)
{
    switch (kind) {
    case AppErrorKind::noInternetConnection:
    case AppErrorKind::internetConnectionTimeout:
        return getLocalizedString(QStringLiteral("Error.Text.NoInternetConnection"));
    case AppErrorKind::authentication:
        return getLocalizedString(QStringLiteral("Error.Text.NoLogin"));
    case AppErrorKind::permissions:
        return getLocalizedString(QStringLiteral("Error.Text.NoPermissions"));
    case AppErrorKind::other:
        break;
    }
    return std::nullopt;
}

Error makeError(AppErrorKind kind)
{
    // The kind other gives code 0 and an empty description, as message returns nothing for it; the
    // user info starts empty.
    return Error {AppErrorDomain, code(kind), message(kind).value_or(QString()), {}};
}

bool isSameError(const Error &a, const Error &b)
{
    return a.domain == b.domain && a.code == b.code && a.description == b.description
        && a.userInfo == b.userInfo;
}

} // namespace velmorant
