/*
 * Evaluates a formula while parsing it, by recursive descent: parseWhole reads one expression and
 * requires the text to end there; expression handles + and − over terms, term handles × and ÷ over
 * factors, and factor handles signs, parentheses, numbers and names. Every step reads and advances
 * one shared position in the text. Any error is thrown as a Failure and turned into an Error by
 * evaluate. Each sum, product, quotient, number and variable value is checked to be finite, so an
 * overflow fails instead of carrying infinity onward.
 */
#include "arithmetic_expression.h"

#include <cmath>

namespace velmorant {

namespace {

using platform::Error;

// Deep enough for any sensible formula, shallow enough that the recursion cannot exhaust the stack.
constexpr int maxNesting = 64;

// Carries an error code and message out of any depth of the recursion to evaluate.
struct Failure
{
    qint64 code;
    QString message;
};

class Parser
{
public:
    Parser(const QString &text, const ArithmeticExpression::Variables &variables)
        : m_text(text)
        , m_variables(variables)
    {
    }

    double parseWhole()
    {
        const double value = expression(0);
        skipSpaces();
        if (m_position < m_text.size())
            fail(ArithmeticExpressionParseError,
                 QStringLiteral("unexpected \"%1\"").arg(m_text.at(m_position)));
        return value;
    }

private:
    // Appends the current position, counted in UTF-16 units from the start: "1+" fails with
    // "unexpected end at 2".
    [[noreturn]] void fail(qint64 code, const QString &message)
    {
        throw Failure {code, QStringLiteral("%1 at %2").arg(message).arg(m_position)};
    }

    void skipSpaces()
    {
        while (m_position < m_text.size() && m_text.at(m_position).isSpace())
            ++m_position;
    }

    // Skips spaces, then consumes the next character only if it is one of those given, reporting
    // which one through taken; at the end of the text it consumes nothing.
    bool take(std::initializer_list<char16_t> characters, char16_t *taken = nullptr)
    {
        skipSpaces();
        if (m_position >= m_text.size())
            return false;
        const char16_t c = m_text.at(m_position).unicode();
        for (const char16_t wanted : characters) {
            if (c == wanted) {
                ++m_position;
                if (taken)
                    *taken = c;
                return true;
            }
        }
        return false;
    }

    // Its failures carry no position, unlike those from fail.
    static double checked(double value)
    {
        if (!std::isfinite(value))
            throw Failure {ArithmeticExpressionEvaluationError, QStringLiteral("the result is not finite")};
        return value;
    }

    // Left-associative, because each new term is folded into the running value: "8-3-2" is (8−3)−2
    // = 3.
    double expression(int depth)
    {
        double value = term(depth);
        char16_t op = 0;
        while (take({u'+', u'-', u'\u2212'}, &op))
            value = checked(op == u'+' ? value + term(depth) : value - term(depth));
        return value;
    }

    // "/" and "÷" both divide, and "*" and "×" both multiply; "2*-3" works because the right side
    // is a factor, which may carry a sign.
    double term(int depth)
    {
        double value = factor(depth);
        char16_t op = 0;
        while (take({u'*', u'/', u'\u00d7', u'\u00f7'}, &op)) {
            const double right = factor(depth);
            if (op == u'*' || op == u'\u00d7') {
                value = checked(value * right);
            } else {
                // Compares equal for −0 as well, so no quotient ever becomes infinite.
                if (right == 0)
                    fail(ArithmeticExpressionEvaluationError, QStringLiteral("division by zero"));
                value = checked(value / right);
            }
        }
        return value;
    }

    // Depth rises by one per sign or opening parenthesis, so 64 nested parentheses are accepted
    // and a 65th fails; expression and term pass the depth through unchanged.
    double factor(int depth)
    {
        if (depth > maxNesting)
            fail(ArithmeticExpressionParseError, QStringLiteral("too deeply nested"));
        char16_t sign = 0;
        if (take({u'+', u'-', u'\u2212'}, &sign)) {
            const double value = factor(depth + 1);
            // A sign applies to a single factor: "-2*3" is (−2)×3.
            return sign == u'+' ? value : -value;
        }
        if (take({u'('})) {
            const double value = expression(depth + 1);
            if (!take({u')'}))
                fail(ArithmeticExpressionParseError, QStringLiteral("missing \")\""));
            return value;
        }
        skipSpaces();
        if (m_position >= m_text.size())
            fail(ArithmeticExpressionParseError, QStringLiteral("unexpected end"));
        const QChar c = m_text.at(m_position);
        if (c.isDigit() || c == u'.')
            return number();
        if (c.isLetter() || c == u'_')
            return variable();
        fail(ArithmeticExpressionParseError, QStringLiteral("unexpected \"%1\"").arg(c));
    }

    // Reads digits, an optional fraction and an optional exponent with its own sign: "1.5e-3" is
    // 0.0015.
    double number()
    {
        const qsizetype start = m_position;
        auto digits = [&] {
            while (m_position < m_text.size() && m_text.at(m_position).unicode() >= u'0'
                   && m_text.at(m_position).unicode() <= u'9')
                ++m_position;
        };
        digits();
        if (m_position < m_text.size() && m_text.at(m_position) == u'.') {
            ++m_position;
            digits();
        }
        if (m_position < m_text.size() && (m_text.at(m_position) == u'e' || m_text.at(m_position) == u'E')) {
            const qsizetype mark = m_position++;
            if (m_position < m_text.size()
                && (m_text.at(m_position) == u'+' || m_text.at(m_position) == u'-'))
                ++m_position;
            const qsizetype exponentStart = m_position;
            digits();
            if (m_position == exponentStart)
                m_position = mark; // "2e" is the number 2 followed by a name
        }
        bool ok = false;
        const double value = m_text.mid(start, m_position - start).toDouble(&ok);
        if (!ok)
            fail(ArithmeticExpressionParseError, QStringLiteral("bad number"));
        return checked(value);
    }

    // A name runs over letters, digits and underscores and is looked up by exact, case-sensitive
    // key; "2x" is the number 2 followed by "x", which parseWhole rejects because there is no
    // implied multiplication.
    double variable()
    {
        const qsizetype start = m_position;
        while (m_position < m_text.size()
               && (m_text.at(m_position).isLetterOrNumber() || m_text.at(m_position) == u'_'))
            ++m_position;
        const QString name = m_text.mid(start, m_position - start);
        const auto found = m_variables.constFind(name);
        if (found == m_variables.constEnd())
            fail(ArithmeticExpressionEvaluationError, QStringLiteral("unknown name \"%1\"").arg(name));
        return checked(*found);
    }

    // Both are references, so a Parser must not outlive the formula and variables it was built
    // with; evaluate uses it only as a temporary.
    const QString &m_text;
    const ArithmeticExpression::Variables &m_variables;
    qsizetype m_position = 0;
};

} // namespace

ArithmeticExpression::Result ArithmeticExpression::evaluate(const QString &formula,
                                                            const Variables &variables)
{
    try {
        return Parser(formula, variables).parseWhole();
    } catch (const Failure &failure) {
        // Only a Failure is caught here; the error is given an empty fourth field.
        return Error {ArithmeticExpressionErrorDomain, failure.code, failure.message, {}};
    }
}

} // namespace velmorant
