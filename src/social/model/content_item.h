#pragma once

#include "attachment.h"
#include "entity.h"

/// The columns ContentItem::fromRow reads, in its order, for a content_item table named "c".
#define CONTENT_ITEM_SELECT_COLUMNS                                                                          \
    "c.id, c.content_item_id, c.content_type, c.text, c.place, c.title, c.story, c.created_date,"            \
    " c.updated_date, c.last_updated_date, c.like_count, c.share_count, c.comment_count, c.reaction_count,"  \
    " c.like_unknown_count, c.comment_unknown_count, c.reaction_unknown_count, c.actor, c.target, c.album,"  \
    " c.link, c.media, c.shared_source"

namespace velmorant {

/// One tweet.
struct ContentItem
{
    static QString entityName() { return QStringLiteral("ContentItem"); }
    /// "contentItemID".
    static QString primaryKey() { return primaryKeyOfEntity(entityName()); }

    RowId rowId = 0;
    QString contentItemID; // key: the tweet id, in decimal
    qint16 type = 0; // 0 text, 1 photo, 2 video
    std::optional<QString> text;
    std::optional<QString> place;
    std::optional<QString> title;
    std::optional<QString> story;
    OptionalDate createdDate;
    OptionalDate updatedDate;
    OptionalDate lastUpdatedDate;
    qint32 likeCount = 0;
    qint32 shareCount = 0;
    qint32 commentCount = 0;
    qint32 reactionCount = 0;
    qint32 likeUnknownCount = 0;
    qint32 commentUnknownCount = 0;
    qint32 reactionUnknownCount = 0;
    std::optional<RowId> actor; // Profile: the author
    std::optional<RowId> target; // Profile
    std::optional<RowId> album; // Album
    std::optional<RowId> link; // Attachment
    std::optional<RowId> media; // Attachment: the tweet's picture or video
    std::optional<RowId> sharedSource; // ContentItem: for a retweet, the tweet it retweets

    /// A row selected with CONTENT_ITEM_SELECT_COLUMNS, the first of them at `firstColumn`.
    static ContentItem fromRow(const platform::Statement &row, int firstColumn = 0);

    /// The row with this key in the context, created with the key alone when there is none.
    static ContentItem findOrCreateEntityInContext(StoreContext &context, const QString &objectId);
    static std::optional<ContentItem> fetch(StoreContext &context, RowId rowId);
    static std::optional<ContentItem> find(StoreContext &context, const QString &contentItemID);
    /// Writes every attribute, and the folded text beside the text; a value never stored is first found
    /// or created by its key.
    void save(StoreContext &context);

    /// The picture the tweet shows as the store holds it now: a photo's own, a video's still. A tweet that is
    /// converted again gets new attachments while its row stays, so the picture is found through the row,
    /// not through the attachment an earlier copy names.
    std::optional<Attachment> picture(StoreContext &context) const;

    /// The text as searches compare it: compatibility-decomposed, without its combining marks, case-folded.
    /// "Café" and "CAFE" both give "cafe".
    static QString foldedText(const QString &text);
    /// Writes the folded text of stored rows that have a text but none folded (rows of an older schema).
    static void foldMissingTexts(StoreContext &context);

    friend bool operator==(const ContentItem &, const ContentItem &) = default;
};

} // namespace velmorant
