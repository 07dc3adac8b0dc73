#include "top_element.h"

namespace velmorant {

namespace {

#define TOP_ELEMENT_COLUMNS                                                                                  \
    "id, activity_index, previous_activity_index, rank, rank_gap, group_type, run_start_date,"               \
    " reference_profile, profile, content_item"

void readTopElement(const platform::Statement &s, TopElement &e)
{
    e.rowId = s.column<RowId>(0);
    e.activityIndex = s.column<float>(1);
    e.previousActivityIndex = s.column<float>(2);
    e.rank = s.column<qint16>(3);
    e.rankGap = s.column<std::optional<qint64>>(4);
    e.groupType = s.column<qint16>(5);
    e.lastUpdateDate = s.column<OptionalDate>(6);
    e.referenceProfile = s.column<RowId>(7);
}

Fan readFan(const platform::Statement &s)
{
    Fan fan;
    readTopElement(s, fan);
    fan.profile = s.column<RowId>(8);
    return fan;
}

TopContentItem readTopContentItem(const platform::Statement &s)
{
    TopContentItem item;
    readTopElement(s, item);
    item.contentItem = s.column<RowId>(9);
    return item;
}

} // namespace

void TopElement::save(StoreContext &context) const
{
    context.execute(
        "UPDATE top_element SET activity_index = ?, previous_activity_index = ?, rank = ?, rank_gap = ?,"
        " run_start_date = ? WHERE id = ?",
        activityIndex, previousActivityIndex, rank, rankGap, lastUpdateDate, rowId);
}

Fan Fan::findOrCreateWithReferenceProfile(StoreContext &context, RowId referenceProfile, RowId profile)
{
    const RowId rowId = context.insertOrFind(
        "INSERT INTO top_element(group_type, reference_profile, profile) VALUES (0, ?, ?)"
        " ON CONFLICT(reference_profile, group_type, profile) DO NOTHING",
        "SELECT id FROM top_element WHERE reference_profile = ? AND group_type = 0 AND profile = ?",
        referenceProfile, profile);
    return *fetch(context, rowId);
}

std::optional<Fan> Fan::fetch(StoreContext &context, RowId rowId)
{
    const QList<Fan> rows = context.fetch(
        "SELECT " TOP_ELEMENT_COLUMNS " FROM top_element WHERE id = ? AND group_type = 0", readFan, rowId);
    return rows.isEmpty() ? std::nullopt : std::optional(rows.first());
}

TopContentItem TopContentItem::findOrCreateWithReferenceProfile(StoreContext &context, RowId referenceProfile,
                                                                RowId contentItem)
{
    const RowId rowId = context.insertOrFind(
        "INSERT INTO top_element(group_type, reference_profile, content_item) VALUES (1, ?, ?)"
        " ON CONFLICT(reference_profile, group_type, content_item) DO NOTHING",
        "SELECT id FROM top_element WHERE reference_profile = ? AND group_type = 1 AND content_item = ?",
        referenceProfile, contentItem);
    return *fetch(context, rowId);
}

std::optional<TopContentItem> TopContentItem::fetch(StoreContext &context, RowId rowId)
{
    const QList<TopContentItem> rows
        = context.fetch("SELECT " TOP_ELEMENT_COLUMNS " FROM top_element WHERE id = ? AND group_type = 1",
                        readTopContentItem, rowId);
    return rows.isEmpty() ? std::nullopt : std::optional(rows.first());
}

} // namespace velmorant
