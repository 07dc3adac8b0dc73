#pragma once

#include "relationship_direction.h"
#include "social/model/entity.h"

#include <QStringList>
#include <functional>

namespace velmorant {

/// The follow-edge rules applied to whole pages of ids at once, as the relationship download stores
/// them: a few set-based statements per page instead of a look-up per id, so that an account with a
/// million followers is stored in time. The outcome is that of the single-edge rules of Relationship.
class RelationshipPage
{
public:
    /// Stores one page of ids of the reference profile's followers or followed accounts, all seen at
    /// `requestDate`: an unknown id becomes a profile with its id alone; an edge whose value is not 1 is
    /// updated to 1 (isStartDate true); a missing edge is created with value 1 and a start date unless
    /// this is the profile's first download; every edge of the page gets the check date. Nothing is
    /// written when the reference profile is not stored.
    static void saveIds(StoreContext &context, RowId reference, RelationshipDirection direction,
                        const QStringList &ids, DateMs requestDate, bool isFirstTime);
    /// The same for Twitter's numeric ids, as an id page carries them.
    static void saveIds(StoreContext &context, RowId reference, RelationshipDirection direction,
                        const QList<qint64> &ids, DateMs requestDate, bool isFirstTime);

    /// After a complete download: when the run saw at least one follower, every follower not checked at
    /// `requestDate` is updated to 0 and checked. Gives the number of followers marked lost. Followed
    /// accounts are never marked.
    static int markLostFollowers(StoreContext &context, RowId reference, DateMs requestDate);

private:
    static void saveIds(StoreContext &context, RowId reference, RelationshipDirection direction,
                        DateMs requestDate, bool isFirstTime,
                        const std::function<void(platform::Statement &add)> &addIds);
};

} // namespace velmorant
