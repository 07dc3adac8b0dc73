/*
 * Stores and loads attachment rows. save inserts or updates depending on whether the value already
 * has a row id, and fetch reads one row back by its id.
 */
#include "attachment.h"

namespace velmorant {

void Attachment::save(StoreContext &context)
{
    // A row id of 0 means never stored: every field is inserted and the new id is kept on the
    // value, so a second save updates that row instead of inserting another.
    if (rowId == 0) {
        context.execute("INSERT INTO attachment(media_type, url, width, height, title, text, note, image)"
                        " VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                        type, url, width, height, title, text, note, image);
        rowId = context.lastInsertRowId();
        return;
    }
    context.execute(
        "UPDATE attachment SET media_type = ?, url = ?, width = ?, height = ?, title = ?, text = ?,"
        " note = ?, image = ? WHERE id = ?",
        type, url, width, height, title, text, note, image, rowId);
}

std::optional<Attachment> Attachment::fetch(StoreContext &context, RowId rowId)
{
    const QList<Attachment> rows = context.fetch(
        "SELECT id, media_type, url, width, height, title, text, note, image FROM attachment WHERE id = ?",
        [](const platform::Statement &s) {
            return Attachment {s.column<RowId>(0),
                               s.column<qint16>(1),
                               s.column<std::optional<QString>>(2),
                               s.column<qint32>(3),
                               s.column<qint32>(4),
                               s.column<std::optional<QString>>(5),
                               s.column<std::optional<QString>>(6),
                               s.column<std::optional<QString>>(7),
                               s.column<std::optional<RowId>>(8)};
        },
        rowId);
    // An id with no row gives none; since the lookup is by id, at most the first row is used.
    return rows.isEmpty() ? std::nullopt : std::optional(rows.first());
}

} // namespace velmorant
