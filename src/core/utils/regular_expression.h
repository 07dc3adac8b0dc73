#pragma once

#include "platform/foundation/error.h"

#include <QRegularExpression>
#include <variant>

namespace velmorant {

/// The error for a pattern that does not compile; its user info holds "pattern" and "offset".
inline const QString RegularExpressionErrorDomain = QStringLiteral("velmorant.regularExpression");
constexpr qint64 RegularExpressionInvalidPattern = 1;

using RegularExpressionResult = std::variant<QRegularExpression, platform::Error>;

/// The compiled expression, or the error for an invalid pattern. Unicode properties are always on, so that
/// \w, \b and \S treat letters such as "é" and "日" as letters.
RegularExpressionResult makeRegularExpression(const QString &pattern,
                                              QRegularExpression::PatternOptions options = {});

} // namespace velmorant
