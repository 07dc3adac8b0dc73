#pragma once

#include "relationship.h"
#include "relationship_direction.h"
#include "relationship_filter.h"

#include <QList>

namespace velmorant {

/// The edges of the reference profile in one direction, optionally narrowed by a tile's filter: counted
/// without fetching rows, or listed a page at a time, newest change first.
class RelationshipQuery
{
public:
    /// Without a filter the query covers every edge of the direction, whatever its value.
    RelationshipQuery(RowId reference, RelationshipDirection direction,
                      std::optional<RelationshipFilter> filter = std::nullopt);

    qint64 count(StoreContext &context) const;
    /// At most `limit` edges, sorted by their last change, newest first (edges without one last); ties come
    /// in the order of the index that serves the sort, so that a page never sorts the whole list.
    QList<Relationship> fetch(StoreContext &context, int limit) const;

private:
    RowId m_reference;
    RelationshipDirection m_direction;
    std::optional<RelationshipFilter> m_filter;
};

} // namespace velmorant
