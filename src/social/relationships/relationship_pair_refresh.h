#pragma once

#include "platform/foundation/error.h"
#include "social/model/entity.h"

#include <functional>

namespace velmorant {

/// The store half of the refresh of one pair of profiles. The Twitter client asks for the friendship
/// between the reference profile and the profile and hands the two answers here.
class RelationshipPairRefresh
{
public:
    /// In a background save: finds both profiles by id (when either is missing, writes nothing) and
    /// upserts the edge reference → profile with `following` and profile → reference with `followedBy`,
    /// both dated `date`, with isStartDate true. The completion runs on the main queue with the save's
    /// error, or none.
    static void save(const QString &referenceProfileID, const QString &profileID, bool following,
                     bool followedBy, DateMs date, std::function<void(platform::OptionalError)> completion);
};

} // namespace velmorant
