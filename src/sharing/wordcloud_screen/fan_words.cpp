/*
 * Turns ranked fans into weighted words for the word cloud, and provides helpers that join word
 * texts into tags and deep-copy word lists.
 */
#include "fan_words.h"

#include "sharing/wordcloud/word_element.h"

namespace velmorant::fan_words {

double weightAtPosition(qsizetype position)
{
    // Upper bound (exclusive) of each band of positions and its weight.
    struct Band
    {
        qsizetype end;
        double weight;
    };
    // Position 0 weighs 10, positions 4 and 5 weigh 5, positions 14 to 24 weigh 2, and any
    // position from 25 on weighs 1.5.
    static constexpr Band bands[] = {{1, 10}, {2, 8}, {3, 7}, {4, 6}, {6, 5}, {9, 4}, {14, 3}, {25, 2}};
    for (const Band &band : bands) {
        if (position < band.end)
            return band.weight;
    }
    return 1.5;
}

WordList makeWords(const QList<RankedFan> &fans)
{
    QStringList texts;
    for (const RankedFan &fan : fans) {
        // Fans without a name are filtered out before positions are counted.
        if (fan.profile.username)
            texts.append(QLatin1Char('@') + *fan.profile.username);
    }
    WordList words;
    words.reserve(texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i) {
        auto word = std::make_shared<WordElement>(texts.at(i), weightAtPosition(i),
                                                  QStringLiteral("HelveticaNeue-CondensedBold"));
        words.append(std::move(word));
    }
    return words;
}

QString tagString(const WordList &words, qsizetype maxTagCount)
{
    // A negative limit gives no tags: with 8 words and a limit of 5 the first 5 are joined.
    const qsizetype count = words.size() > maxTagCount ? std::max<qsizetype>(maxTagCount, 0) : words.size();
    QStringList texts;
    for (qsizetype i = 0; i < count; ++i)
        texts.append(words.at(i)->text);
    return texts.join(QLatin1Char(' '));
}

WordList copied(const WordList &words)
{
    WordList result;
    result.reserve(words.size());
    // Each element is duplicated, so a layout writing sizes and places leaves the originals
    // untouched.
    for (const auto &word : words)
        result.append(word->copy());
    return result;
}

} // namespace velmorant::fan_words
