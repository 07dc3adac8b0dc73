#include "numeric_compare.h"

namespace velmorant {

namespace {
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The digit run starting at `index`, without its leading zeros; `index` moves past the run.
QStringView digitRun(const QString &text, qsizetype &index)
{
    while (index < text.size() - 1 && text[index] == u'0' && isDigit(text[index + 1]))
        ++index;
    const qsizetype start = index;
    while (index < text.size() && isDigit(text[index]))
        ++index;
    return QStringView(text).mid(start, index - start);
}
} // namespace

int compareNumerically(const QString &left, const QString &right)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < left.size() && j < right.size()) {
        if (isDigit(left[i]) && isDigit(right[j])) {
            // Without leading zeros, a longer run is a larger number; equal lengths compare digit by digit.
            const QStringView a = digitRun(left, i);
            const QStringView b = digitRun(right, j);
            if (a.size() != b.size())
                return a.size() < b.size() ? -1 : 1;
            if (const int order = a.compare(b); order != 0)
                return order < 0 ? -1 : 1;
            continue;
        }
        if (left[i] != right[j])
            return left[i] < right[j] ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < left.size())
        return 1;
    if (j < right.size())
        return -1;
    return 0;
}

} // namespace velmorant
