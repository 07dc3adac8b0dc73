#pragma once

#include "platform/foundation/error.h"
#include "relationship.h"
#include "social/model/profile.h"

#include <QList>
#include <functional>

namespace velmorant {

/// What RelationshipManager asks of its platform half, besides what every half does
/// (TopElementManagerPlatformProtocol): the download of both follow lists, and bringing the profiles at
/// the ends of a page of edges up to date.
class RelationshipManagerPlatformProtocol
{
public:
    using ProgressHandler = std::function<void(float value, float increment, float maximum)>;
    using CompletionHandler = std::function<void(platform::OptionalError error, bool isFatal)>;
    using UserDetailsCompletion
        = std::function<void(QList<Relationship> relationships, platform::OptionalError error, bool isFatal)>;

    virtual ~RelationshipManagerPlatformProtocol() = default;

    /// Downloads the profile's followers and followed accounts; the completion runs once, on the main queue.
    virtual void downloadDataWithProfile(const Profile &profile, ProgressHandler progressHandler,
                                         CompletionHandler completionHandler)
        = 0;
    /// Refreshes the stale profiles at both ends of the edges; the completion runs once, on the main queue,
    /// with the same edges.
    virtual void downloadUserDetails(const QList<Relationship> &relationships,
                                     UserDetailsCompletion completion)
        = 0;
};

} // namespace velmorant
