#include "rect_string.h"

#include <QRegularExpression>
#include <cmath>

namespace velmorant {

namespace {
/// Far more than four numbers in any real notation need, and short enough that the pattern's backtracking
/// over a run of digits stays quick.
constexpr qsizetype longestRectString = 256;
} // namespace

QRectF rectFromString(const QString &text)
{
    if (text.size() > longestRectString)
        return {};
    static const QString number = QStringLiteral(R"(\s*([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)\s*)");
    static const QRegularExpression form(
        QStringLiteral(R"(^\s*\{\s*\{%1,%1\}\s*,\s*\{%1,%1\}\s*\}\s*$)").arg(number));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return {};
    double values[4] = {};
    for (int i = 0; i < 4; ++i) {
        values[i] = match.captured(i + 1).toDouble();
        if (!std::isfinite(values[i]))
            return {};
    }
    return QRectF(values[0], values[1], values[2], values[3]);
}

} // namespace velmorant
