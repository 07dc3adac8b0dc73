/*
 * Converts RelationshipType from a stored raw number, accepting only the five declared values, and
 * from the two follow edges, and maps each determined type to its icon word.
 */
#include "relationship_type.h"

namespace velmorant {

std::optional<RelationshipType> relationshipTypeFromRawValue(int rawValue)
{
    switch (rawValue) {
    case -1:
    case 0:
    case 1:
    case 2:
    case 3:
        // Only the listed values reach the cast, so it never yields a value outside the enum; 7,
        // for example, gives no value.
        return static_cast<RelationshipType>(rawValue);
    default:
        return std::nullopt;
    }
}

RelationshipType relationshipTypeFromEdges(bool follows, bool isFollowedBy)
{
    // Both edges are checked first, since either single check alone would also match a mutual
    // pair.
    if (follows && isFollowedBy)
        return RelationshipType::mutual;
    if (follows)
        return RelationshipType::follower;
    if (isFollowedBy)
        return RelationshipType::following;
    return RelationshipType::none;
}

std::optional<QString> relationshipIconWord(RelationshipType type)
{
    switch (type) {
    case RelationshipType::none:
        return QStringLiteral("None");
    case RelationshipType::follower:
        return QStringLiteral("Follower");
    case RelationshipType::following:
        return QStringLiteral("Following");
    case RelationshipType::mutual:
        return QStringLiteral("Mutual");
    case RelationshipType::undetermined:
        break;
    }
    return std::nullopt;
}

} // namespace velmorant
