#pragma once

#include "social/relationships/relationship_direction.h"
#include "social/relationships/relationship_filter.h"

#include <QString>
#include <QStringList>

namespace velmorant::relationship_texts {

/// The localized text of the key, with each (text to find, text to put) pair replaced.
QString localized(const QString &key, const QStringList &replacementPairs = {});
/// "Followers" or "Following": what keys of either direction end with.
QString directionSuffix(RelationshipDirection direction);

/// The All tile's value: the whole number in the locale's decimal style ("1,234,567" in en_US).
QString totalText(qint64 total);
/// A change tile's value: the sign and the plain count ("+1500", "-2"), or "0" when there is none.
QString changeText(qint64 count, QChar sign);
/// The All tile's variation in the locale's decimal style, with the locale's plus sign before a value that
/// is not negative.
QString variationText(qint64 variation);

/// The title of a time-frame segment of `days`: the shortest frame's text differs from the others'.
QString timeFrameTitle(int days, bool isFirst);
/// The heading of a tile's list.
QString listTitle(RelationshipFilter::Kind filter, RelationshipDirection direction);

} // namespace velmorant::relationship_texts
