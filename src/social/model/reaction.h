#pragma once

#include "entity.h"

namespace velmorant {

/// Part of the model that nothing in the app writes. A tweet's reactions are ordered by `position`.
struct Reaction
{
    RowId rowId = 0;
    qint16 type = 0;
    std::optional<RowId> actor; // Profile
    std::optional<RowId> object; // ContentItem
    qint32 position = 0;

    friend bool operator==(const Reaction &, const Reaction &) = default;
};

} // namespace velmorant
