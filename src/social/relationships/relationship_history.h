#pragma once

#include "social/model/entity.h"

#include <QList>

namespace velmorant {

/// A dated value of a follow edge. Written by the edge rules only; nothing in the app reads it back. The
/// point of an edge's creation is not stored here but kept on the edge (Relationship::history gives it).
struct RelationshipHistory
{
    RowId rowId = 0;
    RowId relationship = 0;
    OptionalDate date;
    qint16 value = 0;

    void insert(StoreContext &context);
    /// The points of one edge, in the order they were written.
    static QList<RelationshipHistory> fetchOfRelationship(StoreContext &context, RowId relationship);

    friend bool operator==(const RelationshipHistory &, const RelationshipHistory &) = default;
};

} // namespace velmorant
