/*
 * Stores follow edges between two profiles in the relationship table: a value plus created, start,
 * change and check dates, with value history kept as RelationshipHistory rows. upsartWithActor
 * either creates an edge or, when the value differs, updates it. Both paths go through
 * applyUpdate, which works out the history points and the start date in memory before the SQL
 * write. A new edge keeps its first point in created_value rather than in a history row, and
 * history() puts that point back in front of the stored ones.
 */
#include "relationship.h"

#include "social/model/profile.h"

namespace velmorant {

namespace {

// fromRow reads these columns by position, so the two must stay in the same order.
#define RELATIONSHIP_COLUMNS                                                                                 \
    "id, actor, recipient, value, created_date, start_date, value_changed_date, checked_date"

// Takes the points by value so each one can be given the edge's id before it is inserted.
void insertHistory(StoreContext &context, RowId relationship, QList<RelationshipHistory> points)
{
    for (RelationshipHistory &point : points) {
        point.relationship = relationship;
        point.insert(context);
    }
}

} // namespace

QList<RelationshipHistory> Relationship::applyUpdate(bool isNew, qint16 newValue, OptionalDate date,
                                                     bool isStartDate)
{
    QList<RelationshipHistory> points;
    // A value judged at the last check but not changed since is recorded at that check's date, carrying
    // the value being set.
    if (!isNew && lastCheckDate && lastUpdateDate != lastCheckDate)
        points.append(RelationshipHistory {0, rowId, lastCheckDate, newValue});
    value = newValue;
    // Example: an edge created at T0 with value 0, checked at T1, then set to 1 at T2. applyUpdate
    // returns (T1, 1) then (T2, 1), and since createdDate T0 equals lastUpdateDate T0, startDate
    // becomes T2.
    if (newValue > 0 && !startDate) {
        // An edge first stored as existing has no start; one first stored as absent (never changed since)
        // starts when it turns up.
        const bool starts = isNew ? isStartDate : createdDate == lastUpdateDate;
        if (starts)
            startDate = date;
    }
    // Set after the start test, because that test compares the old change date with createdDate.
    lastUpdateDate = date;
    points.append(RelationshipHistory {0, rowId, date, newValue});
    return points;
}

bool Relationship::upsartWithActor(const Profile &actor, const Profile &recipient, OptionalDate date,
                                   bool isStartDate, qint16 value, StoreContext &context)
{
    std::optional<Relationship> existing = find(context, actor.rowId, recipient.rowId);
    if (!existing) {
        createWithActor(actor, recipient, date, isStartDate, value, context);
        return true;
    }
    // The same value returns false and writes nothing, not even a check date.
    if (existing->value == value)
        return false;
    existing->updateWithIsNew(false, value, date, isStartDate, context);
    return true;
}

void Relationship::createWithActor(const Profile &actor, const Profile &recipient, OptionalDate date,
                                   bool isStartDate, qint16 value, StoreContext &context)
{
    // Without a date, the store's current time serves as every date of the new edge.
    const DateMs when = date.value_or(storeNow());
    Relationship edge;
    edge.actor = actor.rowId;
    edge.recipient = recipient.rowId;
    edge.createdDate = when;
    // The one point of a creation is (created date, value): the edge itself keeps it (see history()).
    edge.applyUpdate(true, value, when, isStartDate);
    // Set after applyUpdate, which reads lastCheckDate only for edges that are not new.
    edge.lastCheckDate = when;

    // If a row for the pair already exists, the insert does nothing and that row keeps its value
    // and dates.
    context.execute(
        "INSERT INTO relationship(actor, recipient, value, created_date, start_date, value_changed_date,"
        " checked_date, created_value) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"
        " ON CONFLICT(actor, recipient) DO NOTHING",
        edge.actor, edge.recipient, edge.value, edge.createdDate, edge.startDate, edge.lastUpdateDate,
        edge.lastCheckDate, edge.value);
}

void Relationship::updateWithIsNew(bool isNew, qint16 newValue, OptionalDate date, bool isStartDate,
                                   StoreContext &context)
{
    const QList<RelationshipHistory> points = applyUpdate(isNew, newValue, date, isStartDate);
    // Writes only value, start date and change date; checked_date and created_value stay as
    // stored.
    context.execute("UPDATE relationship SET value = ?, start_date = ?, value_changed_date = ? WHERE id = ?",
                    value, startDate, lastUpdateDate, rowId);
    insertHistory(context, rowId, points);
}

std::optional<Relationship> Relationship::find(StoreContext &context, RowId actor, RowId recipient)
{
    const QList<Relationship> rows
        = context.fetch("SELECT " RELATIONSHIP_COLUMNS " FROM relationship WHERE actor = ? AND recipient = ?",
                        Relationship::fromRow, actor, recipient);
    // Takes the first row; the ON CONFLICT(actor, recipient) insert relies on each pair being
    // unique.
    return rows.isEmpty() ? std::nullopt : std::optional(rows.first());
}

std::optional<Relationship> Relationship::fetch(StoreContext &context, RowId rowId)
{
    const QList<Relationship> rows = context.fetch(
        "SELECT " RELATIONSHIP_COLUMNS " FROM relationship WHERE id = ?", Relationship::fromRow, rowId);
    return rows.isEmpty() ? std::nullopt : std::optional(rows.first());
}

bool Relationship::hasValue(StoreContext &context, RowId actor, RowId recipient, qint16 value)
{
    // True when any row has that pair and value.
    return context
        .scalar<qint64>("SELECT 1 FROM relationship WHERE actor = ? AND recipient = ? AND value = ?", actor,
                        recipient, value)
        .has_value();
}

std::optional<QString> Relationship::getRelationshipIconName(RelationshipType type)
{
    const std::optional<QString> word = relationshipIconWord(type);
    if (!word)
        return std::nullopt;
    // A word W gives "RelationshipWIcon.png"; a type with no word gives no name.
    return QStringLiteral("Relationship") + *word + QStringLiteral("Icon.png");
}

void Relationship::save(StoreContext &context) const
{
    // Writes every column except created_value, so the stored creation point is kept.
    context.execute(
        "UPDATE relationship SET actor = ?, recipient = ?, value = ?, created_date = ?, start_date = ?,"
        " value_changed_date = ?, checked_date = ? WHERE id = ?",
        actor, recipient, value, createdDate, startDate, lastUpdateDate, lastCheckDate, rowId);
}

QList<RelationshipHistory> Relationship::history(StoreContext &context) const
{
    QList<RelationshipHistory> points;
    // Edges created since the created value was kept have their creation point on the edge; older ones
    // have it stored with the others.
    platform::Statement created
        = context.statement("SELECT created_date, created_value FROM relationship WHERE id = ?");
    created.bindInt64(1, rowId);
    // A null created_value leaves only the stored points; otherwise the creation point comes
    // first.
    if (created.step() && !created.isNull(1))
        points.append(
            RelationshipHistory {0, rowId, created.column<OptionalDate>(0), created.column<qint16>(1)});
    return points + RelationshipHistory::fetchOfRelationship(context, rowId);
}

Relationship Relationship::fromRow(const platform::Statement &s)
{
    Relationship r;
    r.rowId = s.column<RowId>(0);
    r.actor = s.column<RowId>(1);
    r.recipient = s.column<RowId>(2);
    r.value = s.column<qint16>(3);
    r.createdDate = s.column<OptionalDate>(4);
    r.startDate = s.column<OptionalDate>(5);
    r.lastUpdateDate = s.column<OptionalDate>(6);
    r.lastCheckDate = s.column<OptionalDate>(7);
    return r;
}

} // namespace velmorant
