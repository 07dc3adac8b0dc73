#pragma once

#include "relationship_history.h"
#include "relationship_type.h"
#include "social/model/entity.h"

#include <QList>

namespace velmorant::platform {
class Statement;
}

namespace velmorant {

struct Profile;

/// A directed follow edge: `actor` follows (or followed) `recipient`. Every writer goes through the three
/// operations below, which keep the value, the dates the follower time frames rest on, and the history.
struct Relationship
{
    /// A row selected with the relationship columns in their table order (id first).
    static Relationship fromRow(const platform::Statement &row);

    RowId rowId = 0;
    RowId actor = 0; // the follower
    RowId recipient = 0; // the followed account
    qint16 value = 0; // 1 while the follow exists, 0 once it is known to have ended
    OptionalDate createdDate;
    OptionalDate startDate; // from when the follow counts as new; set at most once
    OptionalDate lastUpdateDate; // the last change of value (or the creation)
    OptionalDate lastCheckDate; // the last download that confirmed or judged the edge

    /// Finds the edge and updates it when its value differs, or creates it. True when a row was created
    /// or its value changed; false when the edge already had this value, in which case nothing is
    /// written, not even a date.
    static bool upsartWithActor(const Profile &actor, const Profile &recipient, OptionalDate date,
                                bool isStartDate, qint16 value, StoreContext &context);
    /// Creates the edge with the date (now when none), its first history point and its check date. When
    /// the edge exists already, nothing is written: an edge never gets a second row.
    static void createWithActor(const Profile &actor, const Profile &recipient, OptionalDate date,
                                bool isStartDate, qint16 value, StoreContext &context);
    /// Applies a change of value to this stored edge, with its history points; the check date stays.
    void updateWithIsNew(bool isNew, qint16 value, OptionalDate date, bool isStartDate,
                         StoreContext &context);

    static std::optional<Relationship> find(StoreContext &context, RowId actor, RowId recipient);
    static std::optional<Relationship> fetch(StoreContext &context, RowId rowId);
    /// Whether the edge from actor to recipient exists with exactly this value.
    static bool hasValue(StoreContext &context, RowId actor, RowId recipient, qint16 value);
    /// "Relationship", the type's icon word and "Icon.png"; none for undetermined.
    static std::optional<QString> getRelationshipIconName(RelationshipType type);

    /// Writes every attribute of this stored edge as it stands (for the downloads' check dates).
    void save(StoreContext &context) const;
    /// The edge's value points in the order they were written, its creation first.
    QList<RelationshipHistory> history(StoreContext &context) const;

    friend bool operator==(const Relationship &, const Relationship &) = default;

private:
    /// The rules of a value change on this value; gives the history points to store with it.
    QList<RelationshipHistory> applyUpdate(bool isNew, qint16 newValue, OptionalDate date, bool isStartDate);
};

} // namespace velmorant
