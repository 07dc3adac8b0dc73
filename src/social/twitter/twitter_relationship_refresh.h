#pragma once

#include "platform/foundation/error.h"
#include "social/model/profile.h"

#include <functional>

namespace velmorant {

/// The network half of the refresh of one pair of profiles: Twitter's friendship between the reference
/// profile and a profile, stored as the two follow edges between them.
class TwitterRelationshipRefresh
{
public:
    using Completion = std::function<void(platform::OptionalError error)>;

    static inline const QString Path = QStringLiteral("/1.1/friendships/show.json");

    /// `Profile.updateRelationshipWithPlatform:referenceProfile:completionHandler:`. For another platform
    /// than Twitter, a profile without id or with the remote switch on it completes at once without error
    /// and sends nothing. Otherwise it asks the friendship with "source_id" = the reference's id and
    /// "target_id" = the profile's, and upserts reference → profile ("following") and profile → reference
    /// ("followed_by"), dated when the refresh began. The completion runs once: with the request's or the
    /// parse error, with an error when the answer lacks the two Booleans (nothing is stored then), or with
    /// the save's outcome on the main queue.
    static void updateRelationshipWithPlatform(const Profile &profile, qint32 platformValue,
                                               const Profile &referenceProfile, Completion completion);
};

} // namespace velmorant
