/*
 * Stores history points one row at a time and reads an edge's points back ordered by row id, which
 * is the order they were inserted.
 */
#include "relationship_history.h"

namespace velmorant {

void RelationshipHistory::insert(StoreContext &context)
{
    context.execute("INSERT INTO relationship_history(relationship, date, value) VALUES (?, ?, ?)",
                    relationship, date, value);
    // Keeps the new row id on this point, so the caller holds it as a stored point.
    rowId = context.lastInsertRowId();
}

QList<RelationshipHistory> RelationshipHistory::fetchOfRelationship(StoreContext &context, RowId relationship)
{
    return context.fetch(
        "SELECT id, relationship, date, value FROM relationship_history WHERE relationship = ? ORDER BY id",
        [](const platform::Statement &s) {
            return RelationshipHistory {s.column<RowId>(0), s.column<RowId>(1), s.column<OptionalDate>(2),
                                        s.column<qint16>(3)};
        },
        relationship);
}

} // namespace velmorant
