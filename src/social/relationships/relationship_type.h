#pragma once

#include <QString>
#include <optional>

namespace velmorant {

/// How a profile stands towards the reference profile (the user's own).
enum class RelationshipType : qint16 {
    none = 0, // neither follows the other
    follower = 1, // the profile follows the reference profile
    following = 2, // the reference profile follows the profile
    mutual = 3,
    undetermined = -1, // not determined; has no icon
};

/// Accepts 0 to 3 and -1; anything else gives no value (none would claim that neither follows).
std::optional<RelationshipType> relationshipTypeFromRawValue(int rawValue);
/// From the two follow edges: `follows` is the profile following the reference, `isFollowedBy` the
/// reference following the profile.
RelationshipType relationshipTypeFromEdges(bool follows, bool isFollowedBy);
/// "None", "Follower", "Following", "Mutual"; none for undetermined.
std::optional<QString> relationshipIconWord(RelationshipType type);

} // namespace velmorant
