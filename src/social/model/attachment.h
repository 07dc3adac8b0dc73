#pragma once

#include "entity.h"

namespace velmorant {

/// A picture or a video of a tweet.
struct Attachment
{
    RowId rowId = 0;
    qint16 type = 0; // 1 image, 2 video
    std::optional<QString> url;
    qint32 width = 0; // pixels of the large size
    qint32 height = 0;
    std::optional<QString> title;
    std::optional<QString> text;
    std::optional<QString> note;
    std::optional<RowId> image; // on a video, its still picture (whose parent is the video)

    /// Inserts a value never stored, or writes every attribute of a stored one.
    void save(StoreContext &context);
    static std::optional<Attachment> fetch(StoreContext &context, RowId rowId);

    friend bool operator==(const Attachment &, const Attachment &) = default;
};

} // namespace velmorant
