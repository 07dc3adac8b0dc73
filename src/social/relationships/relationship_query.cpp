#include "relationship_query.h"

namespace velmorant {

namespace {

using platform::Sql;
using Kind = RelationshipFilter::Kind;

// The filters as SQL, with ?1 the reference profile and ?2 the start date.
#define WHERE_STARTED " AND start_date > ?2"
#define WHERE_RECOVERED                                                                                      \
    " AND value = 1 AND value_changed_date > ?2 AND (start_date IS NULL OR start_date <= ?2)"
#define WHERE_LOST " AND value = 0 AND value_changed_date > ?2 AND value_changed_date IS NOT created_date"

#define COUNT_EDGES(ME, WHERE) "SELECT count(*) FROM relationship WHERE " ME " = ?1" WHERE
// The followers' totals come from the counts the triggers keep; the accounts one profile follows are few.
#define COUNT_FOLLOWERS(WHERE)                                                                               \
    "SELECT coalesce(sum(count), 0) FROM relationship_count WHERE recipient = ?1" WHERE
#define LIST_EDGES(ME, WHERE)                                                                                \
    "SELECT id, actor, recipient, value, created_date, start_date, value_changed_date, checked_date"         \
    " FROM relationship WHERE " ME " = ?1" WHERE " ORDER BY value_changed_date DESC LIMIT ?3"

struct KindStatements
{
    Sql count;
    Sql list;
};

struct DirectionStatements
{
    KindStatements any;
    KindStatements all;
    KindStatements started;
    KindStatements recovered;
    KindStatements lost;
};

#define DIRECTION_STATEMENTS(ME, COUNT_TOTAL)                                                                \
    DirectionStatements                                                                                      \
    {                                                                                                        \
        {COUNT_TOTAL(""), LIST_EDGES(ME, "")},                                                               \
            {COUNT_TOTAL(" AND value = 1"), LIST_EDGES(ME, " AND value = 1")},                               \
            {COUNT_EDGES(ME, WHERE_STARTED), LIST_EDGES(ME, WHERE_STARTED)},                                 \
            {COUNT_EDGES(ME, WHERE_RECOVERED), LIST_EDGES(ME, WHERE_RECOVERED)},                             \
            {COUNT_EDGES(ME, WHERE_LOST), LIST_EDGES(ME, WHERE_LOST)},                                       \
    }

#define COUNT_FOLLOWING(WHERE) COUNT_EDGES("actor", WHERE)
constexpr DirectionStatements Followers = DIRECTION_STATEMENTS("recipient", COUNT_FOLLOWERS);
constexpr DirectionStatements Following = DIRECTION_STATEMENTS("actor", COUNT_FOLLOWING);

#undef DIRECTION_STATEMENTS
#undef LIST_EDGES
#undef COUNT_FOLLOWING
#undef COUNT_FOLLOWERS
#undef COUNT_EDGES
#undef WHERE_LOST
#undef WHERE_RECOVERED
#undef WHERE_STARTED

/// The statements of the query; none when it can match nothing.
const KindStatements *statementsFor(RelationshipDirection direction,
                                    const std::optional<RelationshipFilter> &filter)
{
    const DirectionStatements &d = direction == RelationshipDirection::followers ? Followers : Following;
    if (!filter)
        return &d.any;
    switch (filter->kind) {
    case Kind::none:
        return nullptr;
    case Kind::all:
        return &d.all;
    case Kind::started:
        return &d.started;
    case Kind::recovered:
        return &d.recovered;
    case Kind::lost:
        return &d.lost;
    }
    return nullptr;
}

} // namespace

RelationshipQuery::RelationshipQuery(RowId reference, RelationshipDirection direction,
                                     std::optional<RelationshipFilter> filter)
    : m_reference(reference)
    , m_direction(direction)
    , m_filter(filter)
{
}

qint64 RelationshipQuery::count(StoreContext &context) const
{
    const KindStatements *sql = statementsFor(m_direction, m_filter);
    if (!sql)
        return 0;
    const DateMs since = m_filter ? m_filter->since : 0;
    platform::Statement s = context.statement(sql->count);
    s.bindInt64(1, m_reference);
    if (s.parameterCount() >= 2) // "all" takes no date
        s.bindInt64(2, since);
    return s.step() ? s.int64(0) : 0;
}

QList<Relationship> RelationshipQuery::fetch(StoreContext &context, int limit) const
{
    const KindStatements *sql = statementsFor(m_direction, m_filter);
    if (!sql || limit <= 0)
        return {};
    const DateMs since = m_filter ? m_filter->since : 0;
    return context.fetch(sql->list, Relationship::fromRow, m_reference, since, limit);
}

} // namespace velmorant
