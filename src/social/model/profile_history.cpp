/*
 * Appends dated count snapshots of a profile to profile_history and reads one profile's snapshots
 * back in date order.
 */
#include "profile_history.h"

namespace velmorant {

void ProfileHistory::insert(StoreContext &context)
{
    context.execute(
        "INSERT INTO profile_history(profile, date, follower_count, following_count, content_item_count)"
        " VALUES (?, ?, ?, ?, ?)",
        profile, date, followerCount, followingCount, contentItemCount);
    // Takes the id of the row just inserted, so nothing else may insert through this context
    // between the two calls.
    rowId = context.lastInsertRowId();
}

QList<ProfileHistory> ProfileHistory::fetchOfProfile(StoreContext &context, RowId profile)
{
    // Snapshots sharing a date come back in insertion order through the id tie-break; SQLite sorts
    // rows with a null date ahead of all dated ones.
    return context.fetch(
        "SELECT id, profile, date, follower_count, following_count, content_item_count"
        " FROM profile_history WHERE profile = ? ORDER BY date, id",
        [](const platform::Statement &s) {
            return ProfileHistory {s.column<RowId>(0),
                                   s.column<RowId>(1),
                                   s.column<OptionalDate>(2),
                                   s.column<std::optional<qint64>>(3),
                                   s.column<std::optional<qint64>>(4),
                                   s.column<std::optional<qint64>>(5)};
        },
        profile);
}

} // namespace velmorant
