/*
 * Compiles a pattern with Unicode properties forced on, and returns either the optimized
 * expression or an error that carries the pattern and where compiling failed.
 */
#include "regular_expression.h"

namespace velmorant {

RegularExpressionResult makeRegularExpression(const QString &pattern,
                                              QRegularExpression::PatternOptions options)
{
    // The Unicode option is OR-ed onto the caller's options, so no caller can turn it off.
    QRegularExpression expression(pattern, options | QRegularExpression::UseUnicodePropertiesOption);
    if (!expression.isValid()) {
        // For an invalid pattern this is the position in the pattern where compiling stopped.
        const qsizetype offset = expression.patternErrorOffset();
        return platform::Error {
            RegularExpressionErrorDomain,
            RegularExpressionInvalidPattern,
            QStringLiteral("The pattern \"%1\" is invalid: %2 at offset %3")
                .arg(pattern, expression.errorString())
                .arg(offset),
            {{QStringLiteral("pattern"), pattern}, {QStringLiteral("offset"), qint64(offset)}},
        };
    }
    // Compiles the pattern now, so the first match does not pay for it.
    expression.optimize();
    return expression;
}

} // namespace velmorant
