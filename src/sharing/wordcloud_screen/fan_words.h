#pragma once

#include "sharing/wordcloud/word_cloud_layout.h"
#include "social/rankings/fan_ranking.h"

#include <QList>
#include <QString>

namespace velmorant::fan_words {

/// The weight of the word at a 0-based position: the top fans' words stand out, the long tail is small.
double weightAtPosition(qsizetype position);

/// One word per fan that has a user name ("@" and the name), in fan order, weighted by its position among
/// the words, so a fan without a name leaves no gap.
WordList makeWords(const QList<RankedFan> &fans);

/// The words' texts to offer as tags: the first `maxTagCount` words, or all of them when there are no more.
/// Joined by single blanks.
QString tagString(const WordList &words, qsizetype maxTagCount);

/// A copy of every word, for a layout that writes its results into the words it is given.
WordList copied(const WordList &words);

} // namespace velmorant::fan_words
