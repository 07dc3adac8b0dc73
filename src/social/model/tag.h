#pragma once

#include "entity.h"

#include <QList>

namespace velmorant {

/// One mention of an account in a tweet. A tweet's tags are ordered by `position`.
struct Tag
{
    RowId rowId = 0;
    RowId object = 0; // ContentItem: the mentioning tweet
    qint32 position = 0;
    std::optional<RowId> actor; // Profile: the author of the mentioning tweet
    std::optional<RowId> profile; // Profile: the mentioned account

    /// Inserts a value never stored, or writes every attribute of a stored one.
    void save(StoreContext &context);
    /// The tags of one tweet, in order.
    static QList<Tag> fetchOfContentItem(StoreContext &context, RowId contentItem);

    friend bool operator==(const Tag &, const Tag &) = default;
};

} // namespace velmorant
