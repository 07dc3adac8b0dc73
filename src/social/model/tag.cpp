/*
 * Stores a tweet's account mentions in the tag table, inserting or updating by row id, and reads
 * one tweet's mentions back ordered by position.
 */
#include "tag.h"

namespace velmorant {

void Tag::save(StoreContext &context)
{
    // Row id 0 means the tag has never been stored, so it is inserted and takes the new row id.
    if (rowId == 0) {
        context.execute("INSERT INTO tag(object, position, actor, profile) VALUES (?, ?, ?, ?)", object,
                        position, actor, profile);
        rowId = context.lastInsertRowId();
        return;
    }
    context.execute("UPDATE tag SET object = ?, position = ?, actor = ?, profile = ? WHERE id = ?", object,
                    position, actor, profile, rowId);
}

QList<Tag> Tag::fetchOfContentItem(StoreContext &context, RowId contentItem)
{
    // Tags with equal positions keep insertion order through the id tie-break.
    return context.fetch(
        "SELECT id, object, position, actor, profile FROM tag WHERE object = ? ORDER BY position, id",
        [](const platform::Statement &s) {
            return Tag {s.column<RowId>(0), s.column<RowId>(1), s.column<qint32>(2),
                        s.column<std::optional<RowId>>(3), s.column<std::optional<RowId>>(4)};
        },
        contentItem);
}

} // namespace velmorant
