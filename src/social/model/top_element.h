#pragma once

#include "entity.h"

/// The columns Fan::fromRow and TopContentItem::fromRow read, in their order, for a top_element table
/// named "t".
#define TOP_ELEMENT_SELECT_COLUMNS                                                                           \
    "t.id, t.activity_index, t.previous_activity_index, t.rank, t.rank_gap, t.group_type, t.run_start_date," \
    " t.reference_profile, t.profile, t.content_item"

namespace velmorant {

/// A ranked entry made for one reference account; every row is a Fan or a TopContentItem.
struct TopElement
{
    static constexpr qint16 fanGroupType = 0;
    static constexpr qint16 contentItemGroupType = 1;
    /// How many columns TOP_ELEMENT_SELECT_COLUMNS names.
    static constexpr int selectColumnCount = 10;

    RowId rowId = 0;
    float activityIndex = 0; // the current time-decayed score
    float previousActivityIndex = -1; // the previous run's score; -1 on a row new in the ranking
    qint16 rank = 0; // 1-based position in the last ranking query
    std::optional<qint64> rankGap; // previous position minus current; none without a previous score
    qint16 groupType = fanGroupType;
    OptionalDate lastUpdateDate; // start of the last download run that touched the row
    RowId referenceProfile = 0;

    /// Writes the scores, rank, rank gap and run date of this stored row.
    void save(StoreContext &context) const;

    friend bool operator==(const TopElement &, const TopElement &) = default;
};

/// A ranked account.
struct Fan : TopElement
{
    Fan() { groupType = fanGroupType; }

    RowId profile = 0;

    /// The fan row of the profile in the reference account's ranking, created (activity index 0,
    /// previous activity index -1) when there is none.
    static Fan findOrCreateWithReferenceProfile(StoreContext &context, RowId referenceProfile, RowId profile);
    static std::optional<Fan> fetch(StoreContext &context, RowId rowId);
    /// A row selected with TOP_ELEMENT_SELECT_COLUMNS, the first of them at `firstColumn`.
    static Fan fromRow(const platform::Statement &row, int firstColumn = 0);

    friend bool operator==(const Fan &, const Fan &) = default;
};

/// A ranked tweet. The top-tweets ranking and the dashboard share these rows.
struct TopContentItem : TopElement
{
    TopContentItem() { groupType = contentItemGroupType; }

    RowId contentItem = 0;

    static TopContentItem findOrCreateWithReferenceProfile(StoreContext &context, RowId referenceProfile,
                                                           RowId contentItem);
    static std::optional<TopContentItem> fetch(StoreContext &context, RowId rowId);
    /// A row selected with TOP_ELEMENT_SELECT_COLUMNS, the first of them at `firstColumn`.
    static TopContentItem fromRow(const platform::Statement &row, int firstColumn = 0);

    friend bool operator==(const TopContentItem &, const TopContentItem &) = default;
};

} // namespace velmorant
