/*
 * Expands a localized format text in one left-to-right pass. formatLocalized copies literal runs
 * and turns "%%" into "%". For every other "%" it asks parseConversion to read an optional "n$"
 * position, a zero flag, a width, any run of "l" and a kind of "@", "d" or "i". render then turns
 * the chosen argument into text and pads it. Unpositioned conversions read the argument after the
 * last one used, so a positioned conversion also moves where the next plain one reads.
 */
#include "string_format.h"

namespace velmorant::platform {

namespace {
struct Conversion
{
    qsizetype end = -1; // index after the conversion; -1 when the text at the "%" is not one we understand
    int position = 0; // 1-based argument index, 0 for "the next one"
    bool zeroPadded = false;
    int width = 0;
    QChar kind;
};

int readNumber(const QString &format, qsizetype &i)
{
    int value = 0;
    // Stops once the value reaches 10000, so long digit runs cannot overflow int: "123456" reads
    // 12345 and leaves i on the "6", which then fails the kind check.
    while (i < format.size() && format[i].isDigit() && value < 10000) {
        value = value * 10 + format[i].digitValue();
        ++i;
    }
    return value;
}

Conversion parseConversion(const QString &format, qsizetype percent)
{
    Conversion c;
    qsizetype i = percent + 1;
    const qsizetype numberStart = i;
    int number = readNumber(format, i);
    // Digits count as a position only when a "$" follows. Otherwise i rewinds and the same digits
    // are read again as flag and width: "%05d" gives zero padding and width 5, while "%2$05d" also
    // gives position 2.
    if (i > numberStart && i < format.size() && format[i] == QLatin1Char('$')) {
        // "%0$" is refused: end stays -1, so the "%" is kept as written.
        if (number == 0)
            return c;
        c.position = number;
        ++i;
    } else {
        i = numberStart;
    }
    if (i < format.size() && format[i] == QLatin1Char('0')) {
        c.zeroPadded = true;
        ++i;
    }
    c.width = readNumber(format, i);
    while (i < format.size() && format[i] == QLatin1Char('l'))
        ++i;
    if (i >= format.size())
        return c;
    const QChar kind = format[i];
    if (kind != QLatin1Char('@') && kind != QLatin1Char('d') && kind != QLatin1Char('i'))
        return c;
    c.kind = kind;
    c.end = i + 1;
    return c;
}

QString render(const Conversion &c, const QVariant &argument)
{
    QString text;
    if (c.kind == QLatin1Char('@')) {
        text = argument.toString();
    } else {
        bool ok = false;
        const qlonglong value = argument.toLongLong(&ok);
        // An argument that does not convert to a whole number renders as 0.
        text = QString::number(ok ? value : 0);
        if (c.zeroPadded && text.size() < c.width) {
            const bool negative = text.startsWith(QLatin1Char('-'));
            // Zeros go after a minus sign: -7 at width 4 becomes "-007".
            text.insert(negative ? 1 : 0, QString(c.width - text.size(), QLatin1Char('0')));
        }
    }
    // Space padding covers "@" conversions and numbers without the zero flag; a width of 0 never
    // pads.
    if (text.size() < c.width)
        text.prepend(QString(c.width - text.size(), QLatin1Char(' ')));
    return text;
}
} // namespace

QString formatLocalized(const QString &format, const QVariantList &arguments)
{
    QString result;
    result.reserve(format.size());
    qsizetype nextArgument = 0;
    qsizetype i = 0;
    while (i < format.size()) {
        const qsizetype percent = format.indexOf(QLatin1Char('%'), i);
        if (percent < 0) {
            result += QStringView(format).mid(i);
            break;
        }
        result += QStringView(format).mid(i, percent - i);
        if (percent + 1 < format.size() && format[percent + 1] == QLatin1Char('%')) {
            result += QLatin1Char('%');
            i = percent + 2;
            continue;
        }
        const Conversion c = parseConversion(format, percent);
        const qsizetype index = c.position > 0 ? c.position - 1 : nextArgument;
        // Only the "%" is emitted and scanning resumes just after it, so the rest of a conversion
        // that is not understood, or has no argument, is copied as plain text.
        if (c.end < 0 || index >= arguments.size()) {
            result += QLatin1Char('%');
            i = percent + 1;
            continue;
        }
        result += render(c, arguments[index]);
        // For example, "%2$@ %@" with three arguments reads index 1 and then index 2.
        nextArgument = index + 1;
        i = c.end;
    }
    return result;
}

} // namespace velmorant::platform
