/*
 * Builds the texts of the followers and following screens. Each localized text goes through
 * getLocalizedString with the same "Velmorant" argument, and the keys are assembled from filter,
 * direction and time-frame parts. The numbers shown in the tiles are formatted here as well.
 */
#include "relationship_texts.h"

#include "core/utils/localized_string.h"

#include <QLocale>

namespace velmorant::relationship_texts {

// Each even entry of replacementPairs is a text to find and the entry after it is its replacement,
// as timeFrameTitle passes them.
QString localized(const QString &key, const QStringList &replacementPairs)
{
    return getLocalizedString(key, QStringLiteral("Velmorant"), {}, {}, replacementPairs);
}

QString directionSuffix(RelationshipDirection direction)
{
    return direction == RelationshipDirection::followers ? QStringLiteral("Followers")
                                                         : QStringLiteral("Following");
}

// Uses the current locale's group separators, unlike changeText's plain digits.
QString totalText(qint64 total)
{
    return QLocale().toString(total);
}

// The count is never localized: 1500 with '+' gives "+1500". A zero drops the sign, so it reads
// "0" rather than "+0".
QString changeText(qint64 count, QChar sign)
{
    if (count == 0)
        return QStringLiteral("0");
    return sign + QString::number(count);
}

// A negative value keeps the locale's own minus sign. In en_US, -3 gives "-3", 0 gives "+0" and
// 1234 gives "+1,234".
QString variationText(qint64 variation)
{
    const QLocale locale;
    const QString number = locale.toString(variation);
    return variation < 0 ? number : locale.positiveSign() + number;
}

// The key of the first segment ends in ".First". The "%count@" placeholder takes the day count, so
// 7 days turns "%count@" into "7".
QString timeFrameTitle(int days, bool isFirst)
{
    QString key = QStringLiteral("Relationships.TimeFrameSegment.Text");
    if (isFirst)
        key += QStringLiteral(".First");
    return localized(key, {QStringLiteral("%count@"), QString::number(days)});
}

// For example, the key is "Relationships.Title.", then the filter's raw value, then ".Followers"
// or ".Following".
QString listTitle(RelationshipFilter::Kind filter, RelationshipDirection direction)
{
    return localized(QStringLiteral("Relationships.Title.") + relationshipFilterRawValue(filter)
                     + QLatin1Char('.') + directionSuffix(direction));
}

} // namespace velmorant::relationship_texts
