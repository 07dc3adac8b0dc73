#pragma once

#include "platform/foundation/error.h"

#include <QString>
#include <optional>

namespace velmorant {

using platform::Error;

/// The app's own error domain.
inline const QString AppErrorDomain = QStringLiteral("com.kelvor");

/// The codes of the app's domain.
namespace AppErrorCode {
constexpr qint64 message = 1; // the description is a text for the user
constexpr qint64 other = 0;
constexpr qint64 internetConnectionTimeout = -1001;
constexpr qint64 noInternetConnection = -1009;
constexpr qint64 authentication = -1013;
constexpr qint64 permissions = -1014;
constexpr qint64 database = 134060;
/// Any code in this range, in any domain, is a lost connection.
constexpr qint64 lostConnectionLowest = -1009;
constexpr qint64 lostConnectionHighest = -1000;
} // namespace AppErrorCode

/// User-info key of a text shown to the user as it stands, before any other text of the error.
inline const QString UserMessageKey = QStringLiteral("userMessage");

/// What went wrong, as far as the user is told.
enum class AppErrorKind {
    noInternetConnection = 0,
    internetConnectionTimeout = 1,
    authentication = 2,
    permissions = 3,
    other = 4,
};

// The newer classes' view of errors. Free functions, since Error is a plain value shared with the
// platform layer, which knows nothing of the app's kinds.

/// The kind of any error; the first matching rule wins. Codes from -1009 to -1000 in any domain are a
/// lost connection, except the app's own time-out.
AppErrorKind errorKind(const Error &error);
/// The text to show for an error: the description of the app's message error, else the kind's
/// message; none for the kind `other`.
std::optional<QString> userMessage(const Error &error);
/// The code that errors of a kind carry in the app's domain.
qint64 code(AppErrorKind kind);
/// The kind's localized message; none for `other`. A key missing from the tables gives "".
std::optional<QString> message(AppErrorKind kind);
/// An error of the app's domain with the kind's code and message as its description.
Error makeError(AppErrorKind kind);
/// The same as makeError.
inline Error initWithErrorKind(AppErrorKind kind)
{
    return makeError(kind);
}
/// True when both errors print the same: same domain, code, description and user info.
bool isSameError(const Error &a, const Error &b);

} // namespace velmorant
