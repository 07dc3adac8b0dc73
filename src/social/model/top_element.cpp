/*
 * Maps top_element rows, which hold both ranked accounts (group_type 0) and ranked tweets
 * (group_type 1) for a reference profile. readTopElement fills the eight shared columns of
 * TOP_ELEMENT_SELECT_COLUMNS, and the Fan and TopContentItem readers add column 8 or column 9.
 * findOrCreate inserts on the uniqueness of (reference_profile, group_type, profile or
 * content_item) and then fetches the row; fetch filters on group_type, so a row id of the other
 * kind yields nothing. save rewrites only the ranking values of a row that already exists.
 */
#include "top_element.h"

namespace velmorant {

namespace {

// Reads columns o..o+7; lastUpdateDate comes from run_start_date.
void readTopElement(const platform::Statement &s, TopElement &e, int o)
{
    e.rowId = s.column<RowId>(o + 0);
    e.activityIndex = s.column<float>(o + 1);
    e.previousActivityIndex = s.column<float>(o + 2);
    e.rank = s.column<qint16>(o + 3);
    e.rankGap = s.column<std::optional<qint64>>(o + 4);
    e.groupType = s.column<qint16>(o + 5);
    e.lastUpdateDate = s.column<OptionalDate>(o + 6);
    e.referenceProfile = s.column<RowId>(o + 7);
}

Fan readFan(const platform::Statement &s, int o = 0)
{
    Fan fan;
    readTopElement(s, fan, o);
    // Fans read the profile at column 8 and leave the content_item column unread.
    fan.profile = s.column<RowId>(o + 8);
    return fan;
}

TopContentItem readTopContentItem(const platform::Statement &s, int o = 0)
{
    TopContentItem item;
    readTopElement(s, item, o);
    // Ranked tweets read content_item at column 9 and skip the profile column at 8.
    item.contentItem = s.column<RowId>(o + 9);
    return item;
}

Fan readWholeFan(const platform::Statement &s)
{
    return readFan(s);
}

TopContentItem readWholeTopContentItem(const platform::Statement &s)
{
    return readTopContentItem(s);
}

} // namespace

// An UPDATE by id inserts nothing, so the row must already exist through
// findOrCreateWithReferenceProfile; group type, reference profile and ranked profile or tweet are
// never rewritten.
void TopElement::save(StoreContext &context) const
{
    context.execute(
        "UPDATE top_element SET activity_index = ?, previous_activity_index = ?, rank = ?, rank_gap = ?,"
        " run_start_date = ? WHERE id = ?",
        activityIndex, previousActivityIndex, rank, rankGap, lastUpdateDate, rowId);
}

Fan Fan::fromRow(const platform::Statement &row, int firstColumn)
{
    return readFan(row, firstColumn);
}

TopContentItem TopContentItem::fromRow(const platform::Statement &row, int firstColumn)
{
    return readTopContentItem(row, firstColumn);
}

Fan Fan::findOrCreateWithReferenceProfile(StoreContext &context, RowId referenceProfile, RowId profile)
{
    // The literal 0 in both statements has to equal fanGroupType, and the conflict target has to
    // match a unique constraint on those three columns for DO NOTHING to apply.
    const RowId rowId = context.insertOrFind(
        "INSERT INTO top_element(group_type, reference_profile, profile) VALUES (0, ?, ?)"
        " ON CONFLICT(reference_profile, group_type, profile) DO NOTHING",
        "SELECT id FROM top_element WHERE reference_profile = ? AND group_type = 0 AND profile = ?",
        referenceProfile, profile);
    // Safe to dereference only because the row just found or inserted has group_type 0, which
    // fetch requires.
    return *fetch(context, rowId);
}

std::optional<Fan> Fan::fetch(StoreContext &context, RowId rowId)
{
    // The group_type filter makes a TopContentItem's row id come back empty here.
    const QList<Fan> rows = context.fetch("SELECT " TOP_ELEMENT_SELECT_COLUMNS
                                          " FROM top_element t WHERE t.id = ? AND t.group_type = 0",
                                          readWholeFan, rowId);
    return rows.isEmpty() ? std::nullopt : std::optional(rows.first());
}

TopContentItem TopContentItem::findOrCreateWithReferenceProfile(StoreContext &context, RowId referenceProfile,
                                                                RowId contentItem)
{
    // The literal 1 has to equal contentItemGroupType, both in the insert and in the select.
    const RowId rowId = context.insertOrFind(
        "INSERT INTO top_element(group_type, reference_profile, content_item) VALUES (1, ?, ?)"
        " ON CONFLICT(reference_profile, group_type, content_item) DO NOTHING",
        "SELECT id FROM top_element WHERE reference_profile = ? AND group_type = 1 AND content_item = ?",
        referenceProfile, contentItem);
    return *fetch(context, rowId);
}

std::optional<TopContentItem> TopContentItem::fetch(StoreContext &context, RowId rowId)
{
    const QList<TopContentItem> rows = context.fetch(
        "SELECT " TOP_ELEMENT_SELECT_COLUMNS " FROM top_element t WHERE t.id = ? AND t.group_type = 1",
        readWholeTopContentItem, rowId);
    return rows.isEmpty() ? std::nullopt : std::optional(rows.first());
}

} // namespace velmorant
