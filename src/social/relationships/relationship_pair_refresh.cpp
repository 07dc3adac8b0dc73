/*
 * Writes both directions of one friendship check in a single background save. Both profiles are
 * looked up by id first, then the two edges are upserted, and the caller's completion gets only
 * the save's error.
 */
#include "relationship_pair_refresh.h"

#include "relationship.h"
#include "social/model/database_helper.h"
#include "social/model/profile.h"

namespace velmorant {

void RelationshipPairRefresh::save(const QString &referenceProfileID, const QString &profileID,
                                   bool following, bool followedBy, DateMs date,
                                   std::function<void(platform::OptionalError)> completion)
{
    DatabaseHelper::saveWithBlock(
        [=](StoreContext &context) {
            const std::optional<Profile> reference = Profile::find(context, referenceProfileID);
            const std::optional<Profile> profile = Profile::find(context, profileID);
            // A missing profile means neither edge is written, so the pair is never left half
            // updated.
            if (!reference || !profile)
                return;
            Relationship::upsartWithActor(*reference, *profile, date, true, following ? 1 : 0, context);
            Relationship::upsartWithActor(*profile, *reference, date, true, followedBy ? 1 : 0, context);
        },
        [completion = std::move(completion)](bool, platform::OptionalError error) {
            // A null completion is accepted and skipped.
            if (completion)
                completion(error);
        });
}

} // namespace velmorant
