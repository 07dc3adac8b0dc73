#pragma once

#include "social/model/entity.h"

namespace velmorant {

/// One tile of the followers and following screens, since a start date: the edges it counts and lists.
struct RelationshipFilter
{
    enum class Kind {
        none, // nothing
        all, // the follows that exist (value 1); the date is not used
        started, // the follows that began after the date (start date after it)
        recovered, // the follows that exist again after a change made after the date, and did not begin after
                   // it
        lost, // the follows that ended after the date, leaving out edges whose last change is their creation
    };

    Kind kind = Kind::all;
    DateMs since = 0;

    friend bool operator==(const RelationshipFilter &, const RelationshipFilter &) = default;
};

} // namespace velmorant
