#pragma once

#include "platform/foundation/error.h"

#include <QHash>
#include <QString>
#include <variant>

namespace velmorant {

inline const QString ArithmeticExpressionErrorDomain = QStringLiteral("velmorant.formula");
/// The text is not an arithmetic expression.
constexpr qint64 ArithmeticExpressionParseError = 1;
/// A name without a value, a division by zero, or a result that is not a finite number.
constexpr qint64 ArithmeticExpressionEvaluationError = 2;

/// Evaluates a formula downloaded as text: numbers, the four operators (also written × and ÷), signs,
/// parentheses and the named variables, nothing else. Whatever it is given, it answers a finite number or
/// an error; it calls nothing and reads nothing beyond the variables.
class ArithmeticExpression
{
public:
    using Variables = QHash<QString, double>;
    using Result = std::variant<double, platform::Error>;

    static Result evaluate(const QString &formula, const Variables &variables);
};

} // namespace velmorant
