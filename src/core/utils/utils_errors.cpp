/*
 * Builds the app's errors, each in AppErrorDomain with its own code, and classifies received
 * errors by their code.
 */
#include "core/errors/app_error.h"
#include "utils.h"

namespace velmorant {

// The older classes' factories and tests. The tests look at the code alone, whatever the domain.

Error Utils::errorWithMessage(const QString &message)
{
    // Only this factory sets a description; the others leave it empty.
    return Error {AppErrorDomain, AppErrorCode::message, message, {}};
}

Error Utils::errorInternetConnectionTimeout()
{
    return Error {AppErrorDomain, AppErrorCode::internetConnectionTimeout, {}, {}};
}

Error Utils::errorAuthentication()
{
    return Error {AppErrorDomain, AppErrorCode::authentication, {}, {}};
}

Error Utils::errorPermissions()
{
    // Only the permission error carries a user-facing text, stored under UserMessageKey and
    // localized when the error is built.
    return Error {AppErrorDomain,
                  AppErrorCode::permissions,
                  {},
                  {{UserMessageKey, getLocalizedString(QStringLiteral("Error.Text.NoPermissions"))}}};
}

Error Utils::errorDatabase()
{
    return Error {AppErrorDomain, AppErrorCode::database, {}, {}};
}

bool Utils::isNoInternetConnectionError(const Error &error)
{
    // Both bounds are inclusive, so every code from the lowest to the highest lost-connection code
    // counts as no connection.
    return error.code >= AppErrorCode::lostConnectionLowest
        && error.code <= AppErrorCode::lostConnectionHighest;
}

bool Utils::isAuthenticationError(const Error &error)
{
    return error.code == AppErrorCode::authentication;
}

bool Utils::isPermissionError(const Error &error)
{
    return error.code == AppErrorCode::permissions;
}

} // namespace velmorant
