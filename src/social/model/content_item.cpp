#include "content_item.h"

namespace velmorant {

namespace {

#define CONTENT_ITEM_COLUMNS                                                                                 \
    "id, content_item_id, content_type, text, place, title, story, created_date, updated_date,"              \
    " last_updated_date, like_count, share_count, comment_count, reaction_count, like_unknown_count,"        \
    " comment_unknown_count, reaction_unknown_count, actor, target, album, link, media, shared_source"

ContentItem readContentItem(const platform::Statement &s)
{
    ContentItem c;
    c.rowId = s.column<RowId>(0);
    c.contentItemID = s.column<QString>(1);
    c.type = s.column<qint16>(2);
    c.text = s.column<std::optional<QString>>(3);
    c.place = s.column<std::optional<QString>>(4);
    c.title = s.column<std::optional<QString>>(5);
    c.story = s.column<std::optional<QString>>(6);
    c.createdDate = s.column<OptionalDate>(7);
    c.updatedDate = s.column<OptionalDate>(8);
    c.lastUpdatedDate = s.column<OptionalDate>(9);
    c.likeCount = s.column<qint32>(10);
    c.shareCount = s.column<qint32>(11);
    c.commentCount = s.column<qint32>(12);
    c.reactionCount = s.column<qint32>(13);
    c.likeUnknownCount = s.column<qint32>(14);
    c.commentUnknownCount = s.column<qint32>(15);
    c.reactionUnknownCount = s.column<qint32>(16);
    c.actor = s.column<std::optional<RowId>>(17);
    c.target = s.column<std::optional<RowId>>(18);
    c.album = s.column<std::optional<RowId>>(19);
    c.link = s.column<std::optional<RowId>>(20);
    c.media = s.column<std::optional<RowId>>(21);
    c.sharedSource = s.column<std::optional<RowId>>(22);
    return c;
}

RowId insertOrFindKey(StoreContext &context, const QString &contentItemID)
{
    return context.insertOrFind(
        "INSERT INTO content_item(content_item_id) VALUES (?) ON CONFLICT(content_item_id) DO NOTHING",
        "SELECT id FROM content_item WHERE content_item_id = ?", contentItemID);
}

} // namespace

ContentItem ContentItem::findOrCreateEntityInContext(StoreContext &context, const QString &objectId)
{
    return *fetch(context, insertOrFindKey(context, objectId));
}

std::optional<ContentItem> ContentItem::fetch(StoreContext &context, RowId rowId)
{
    const QList<ContentItem> rows = context.fetch(
        "SELECT " CONTENT_ITEM_COLUMNS " FROM content_item WHERE id = ?", readContentItem, rowId);
    return rows.isEmpty() ? std::nullopt : std::optional(rows.first());
}

std::optional<ContentItem> ContentItem::find(StoreContext &context, const QString &contentItemID)
{
    const QList<ContentItem> rows
        = context.fetch("SELECT " CONTENT_ITEM_COLUMNS " FROM content_item WHERE content_item_id = ?",
                        readContentItem, contentItemID);
    return rows.isEmpty() ? std::nullopt : std::optional(rows.first());
}

void ContentItem::save(StoreContext &context)
{
    if (rowId == 0)
        rowId = insertOrFindKey(context, contentItemID);
    context.execute(
        "UPDATE content_item SET content_item_id = ?, content_type = ?, text = ?, place = ?, title = ?,"
        " story = ?, created_date = ?, updated_date = ?, last_updated_date = ?, like_count = ?,"
        " share_count = ?, comment_count = ?, reaction_count = ?, like_unknown_count = ?,"
        " comment_unknown_count = ?, reaction_unknown_count = ?, actor = ?, target = ?, album = ?,"
        " link = ?, media = ?, shared_source = ? WHERE id = ?",
        contentItemID, type, text, place, title, story, createdDate, updatedDate, lastUpdatedDate, likeCount,
        shareCount, commentCount, reactionCount, likeUnknownCount, commentUnknownCount, reactionUnknownCount,
        actor, target, album, link, media, sharedSource, rowId);
}

} // namespace velmorant
