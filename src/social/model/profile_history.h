#pragma once

#include "entity.h"

#include <QList>

namespace velmorant {

/// A dated snapshot of an account's counts.
struct ProfileHistory
{
    RowId rowId = 0;
    RowId profile = 0;
    OptionalDate date;
    std::optional<qint64> followerCount;
    std::optional<qint64> followingCount;
    std::optional<qint64> contentItemCount;

    void insert(StoreContext &context);
    /// The snapshots of one profile, oldest first.
    static QList<ProfileHistory> fetchOfProfile(StoreContext &context, RowId profile);

    friend bool operator==(const ProfileHistory &, const ProfileHistory &) = default;
};

} // namespace velmorant
