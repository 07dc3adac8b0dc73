/*
 * Formats numbers for the dashboard's texts. fixed() writes one double by printf's "%f" rules
 * through std::to_chars, so the result does not depend on the locale. formatNumber() scans a
 * translated format for the few conversions it accepts, splices fixed() or a truncated integer
 * into each, and copies every other character unchanged.
 */
#include "dashboard_number_format.h"

#include <QRegularExpression>
#include <array>
#include <charconv>
#include <cmath>

namespace velmorant::dashboard_format {

QString fixed(double value, int decimals, bool withSign)
{
    // NaN and infinities take printf's lowercase spellings; withSign adds no "+" to them.
    if (!std::isfinite(value))
        return std::isnan(value) ? QStringLiteral("nan") : QString::fromLatin1(value < 0 ? "-inf" : "inf");
    // Formats exactly as printf in the "C" locale does, whatever locale the application set.
    std::array<char, 400> buffer {};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                            std::chars_format::fixed, decimals);
    // When the digits do not fit the buffer, to_chars reports an error and the result is an empty
    // string.
    if (error != std::errc())
        return {};
    QString text = QString::fromLatin1(buffer.data(), end - buffer.data());
    if (withSign && !text.startsWith(QLatin1Char('-')))
        text.prepend(QLatin1Char('+'));
    return text;
}

QString formatNumber(const QString &format, double value)
{
    // For "%+.1f%%" and 3.25: the first match gives "+3.2", since 3.25 is exact in binary and the
    // tie rounds to even, and the second gives "%", so the result is "+3.2%".
    static const QRegularExpression conversion(QStringLiteral("%(%|(\\+?)(?:\\.(\\d{1,2}))?f|[di])"));
    QString result;
    qsizetype last = 0;
    auto it = conversion.globalMatch(format);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // Copies the literal text between the previous match and this one.
        result += QStringView(format).mid(last, match.capturedStart() - last);
        last = match.capturedEnd();
        const QString whole = match.captured(1);
        if (whole == QLatin1String("%"))
            result += QLatin1Char('%');
        else if (whole == QLatin1String("d") || whole == QLatin1String("i"))
            result += QString::number(static_cast<qint64>(std::trunc(value)));
        else
            result += fixed(value, match.capturedLength(3) ? match.captured(3).toInt() : 6,
                            !match.captured(2).isEmpty());
    }
    // Appends the tail after the last conversion, or the whole format when nothing matched.
    result += QStringView(format).mid(last);
    return result;
}

} // namespace velmorant::dashboard_format
