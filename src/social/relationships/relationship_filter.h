#pragma once

#include "social/model/entity.h"

#include <QList>
#include <QString>
#include <optional>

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

/// The names the list filter of the followers and following screens goes by in events, titles and text
/// keys: "None", "All", "New", "Recovered", "Lost".
QString relationshipFilterRawValue(RelationshipFilter::Kind kind);
std::optional<RelationshipFilter::Kind> relationshipFilterFromRawValue(const QString &rawValue);

/// Whether the list holds the filter. A filter is known by its name, so this is plain membership.
bool containsRelationshipFilter(const QList<RelationshipFilter::Kind> &list, RelationshipFilter::Kind value);

} // namespace velmorant
