#pragma once

#include "entity.h"

namespace velmorant {

/// Part of the model that nothing in the app writes. Its likes are the table comment_like; a tweet's
/// comments and a comment's replies are ordered by `position`.
struct Comment
{
    static QString entityName() { return QStringLiteral("Comment"); }
    static QString primaryKey() { return primaryKeyOfEntity(entityName()); }

    RowId rowId = 0;
    QString commentID;
    std::optional<QString> message;
    OptionalDate createdDate;
    std::optional<RowId> actor; // Profile
    std::optional<RowId> object; // ContentItem
    std::optional<RowId> parent; // Comment: the comment this one replies to
    qint32 position = 0;

    friend bool operator==(const Comment &, const Comment &) = default;
};

} // namespace velmorant
