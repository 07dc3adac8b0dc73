/*
 * Cuts text to a length of UTF-16 units without splitting a surrogate pair, and turns spaces into
 * underscores.
 */
#include "statistics_text.h"

namespace velmorant {

QString leftKeepingSurrogatePairs(const QString &text, qsizetype length)
{
    if (length <= 0)
        return {};
    if (text.size() <= length)
        return text;
    // At length 5, a high surrogate at index 4 followed by a low one at 5 cuts at 4, so the pair
    // is dropped whole.
    if (text.at(length - 1).isHighSurrogate() && text.at(length).isLowSurrogate())
        --length;
    return text.left(length);
}

QString underscoringSpaces(QString text)
{
    return text.replace(u' ', u'_');
}

} // namespace velmorant
