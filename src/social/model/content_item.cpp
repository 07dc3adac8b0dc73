/*
 * Reads and writes tweet rows of content_item, keyed by content_item_id. A new row is made by
 * inserting the key alone or finding the existing one, and save then writes every column along
 * with a folded copy of the text for searches. All reads share one column reader whose order must
 * match CONTENT_ITEM_SELECT_COLUMNS.
 */
#include "content_item.h"

namespace velmorant {

namespace {

// Reads 23 columns starting at o; the offset lets a joined query put the tweet's columns after
// others, e.g. with o = 3 the id comes from column 3.
ContentItem readContentItem(const platform::Statement &s, int o)
{
    ContentItem c;
    c.rowId = s.column<RowId>(o + 0);
    c.contentItemID = s.column<QString>(o + 1);
    c.type = s.column<qint16>(o + 2);
    c.text = s.column<std::optional<QString>>(o + 3);
    c.place = s.column<std::optional<QString>>(o + 4);
    c.title = s.column<std::optional<QString>>(o + 5);
    c.story = s.column<std::optional<QString>>(o + 6);
    c.createdDate = s.column<OptionalDate>(o + 7);
    c.updatedDate = s.column<OptionalDate>(o + 8);
    c.lastUpdatedDate = s.column<OptionalDate>(o + 9);
    c.likeCount = s.column<qint32>(o + 10);
    c.shareCount = s.column<qint32>(o + 11);
    c.commentCount = s.column<qint32>(o + 12);
    c.reactionCount = s.column<qint32>(o + 13);
    c.likeUnknownCount = s.column<qint32>(o + 14);
    c.commentUnknownCount = s.column<qint32>(o + 15);
    c.reactionUnknownCount = s.column<qint32>(o + 16);
    c.actor = s.column<std::optional<RowId>>(o + 17);
    c.target = s.column<std::optional<RowId>>(o + 18);
    c.album = s.column<std::optional<RowId>>(o + 19);
    c.link = s.column<std::optional<RowId>>(o + 20);
    c.media = s.column<std::optional<RowId>>(o + 21);
    c.sharedSource = s.column<std::optional<RowId>>(o + 22);
    return c;
}

ContentItem readWholeRow(const platform::Statement &s)
{
    return readContentItem(s, 0);
}

RowId insertOrFindContentItemKey(StoreContext &context, const QString &contentItemID)
{
    // With ON CONFLICT DO NOTHING an existing key inserts nothing and the select then finds that
    // row's id, so a repeated tweet id maps to one row.
    return context.insertOrFind(
        "INSERT INTO content_item(content_item_id) VALUES (?) ON CONFLICT(content_item_id) DO NOTHING",
        "SELECT id FROM content_item WHERE content_item_id = ?", contentItemID);
}

} // namespace

ContentItem ContentItem::fromRow(const platform::Statement &row, int firstColumn)
{
    return readContentItem(row, firstColumn);
}

ContentItem ContentItem::findOrCreateEntityInContext(StoreContext &context, const QString &objectId)
{
    // The fetch is dereferenced because the insert-or-find just made sure the row exists; a new
    // row carries only its key.
    return *fetch(context, insertOrFindContentItemKey(context, objectId));
}

std::optional<ContentItem> ContentItem::fetch(StoreContext &context, RowId rowId)
{
    const QList<ContentItem> rows = context.fetch(
        "SELECT " CONTENT_ITEM_SELECT_COLUMNS " FROM content_item c WHERE c.id = ?", readWholeRow, rowId);
    return rows.isEmpty() ? std::nullopt : std::optional(rows.first());
}

std::optional<Attachment> ContentItem::picture(StoreContext &context) const
{
    // The tweet is read again from the store so its current media is used, not the one this copy
    // names.
    const std::optional<ContentItem> current = fetch(context, rowId);
    const std::optional<Attachment> media
        = current && current->media ? Attachment::fetch(context, *current->media) : std::nullopt;
    if (!media)
        return std::nullopt;
    // Type 1 (photo) shows the attachment itself and type 2 (video) its still; a text tweet or a
    // video without a still gives none.
    if (current->type == 1)
        return media;
    if (current->type == 2 && media->image)
        return Attachment::fetch(context, *media->image);
    return std::nullopt;
}

std::optional<ContentItem> ContentItem::find(StoreContext &context, const QString &contentItemID)
{
    const QList<ContentItem> rows = context.fetch("SELECT " CONTENT_ITEM_SELECT_COLUMNS
                                                  " FROM content_item c WHERE c.content_item_id = ?",
                                                  readWholeRow, contentItemID);
    return rows.isEmpty() ? std::nullopt : std::optional(rows.first());
}

void ContentItem::save(StoreContext &context)
{
    // An unstored value first finds or creates its row by key, so saving a value whose tweet
    // already has a row updates that row.
    if (rowId == 0)
        rowId = insertOrFindContentItemKey(context, contentItemID);
    // Every column is overwritten, nulls included, so unset fields in the value clear stored ones;
    // text_folded is null exactly when text is.
    context.execute(
        "UPDATE content_item SET content_item_id = ?, content_type = ?, text = ?, place = ?, title = ?,"
        " story = ?, created_date = ?, updated_date = ?, last_updated_date = ?, like_count = ?,"
        " share_count = ?, comment_count = ?, reaction_count = ?, like_unknown_count = ?,"
        " comment_unknown_count = ?, reaction_unknown_count = ?, actor = ?, target = ?, album = ?,"
        " link = ?, media = ?, shared_source = ?, text_folded = ? WHERE id = ?",
        contentItemID, type, text, place, title, story, createdDate, updatedDate, lastUpdatedDate, likeCount,
        shareCount, commentCount, reactionCount, likeUnknownCount, commentUnknownCount, reactionUnknownCount,
        actor, target, album, link, media, sharedSource,
        text ? std::optional(foldedText(*text)) : std::nullopt, rowId);
}

QString ContentItem::foldedText(const QString &text)
{
    // Compatibility decomposition splits an accented letter into its base letter plus a combining
    // mark, e.g. é into e and U+0301, so dropping the marks below leaves the bare letter.
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        // A NUL shows as nothing, and the text index would stop reading at it.
        if (c.category() != QChar::Mark_NonSpacing && c != QChar::Null)
            folded.append(c);
    }
    return folded.toCaseFolded();
}

void ContentItem::foldMissingTexts(StoreContext &context)
{
    struct Missing
    {
        RowId rowId;
        QString text;
    };
    // Only rows with a text but no folded text are picked, so a second run finds nothing; all are
    // read before any update is made.
    const QList<Missing> rows
        = context.fetch("SELECT id, text FROM content_item WHERE text IS NOT NULL AND text_folded IS NULL",
                        [](const platform::Statement &s) {
                            return Missing {s.column<RowId>(0), s.column<QString>(1)};
                        });
    for (const Missing &row : rows)
        context.execute("UPDATE content_item SET text_folded = ? WHERE id = ?", foldedText(row.text),
                        row.rowId);
}

} // namespace velmorant
