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
// The same filters over the followers' change counts, whose missing dates are the smallest integer.
#define COUNTED_STARTED " AND started > ?2"
#define COUNTED_RECOVERED " AND value = 1 AND changed > ?2 AND started <= ?2"
#define COUNTED_LOST " AND value = 0 AND changed > ?2 AND is_creation = 0"

#define COUNT_EDGES(ME, WHERE) "SELECT count(*) FROM relationship WHERE " ME " = ?1" WHERE
// The followers are counted from the counts the triggers keep; the accounts one profile follows are few.
#define COUNT_FOLLOWERS(WHERE)                                                                               \
    "SELECT coalesce(sum(count), 0) FROM relationship_change_count WHERE recipient = ?1" WHERE
#define EDGE_COLUMNS "id, actor, recipient, value, created_date, start_date, value_changed_date, checked_date"
#define LIST_EDGES(ME, WHERE)                                                                                \
    "SELECT " EDGE_COLUMNS " FROM relationship WHERE " ME " = ?1" WHERE                                       \
    " ORDER BY value_changed_date DESC LIMIT ?3"
// The followers' lists keep the order of ties that the change index gives, whatever other index could serve
// the same order.
#define LIST_FOLLOWERS(WHERE)                                                                                \
    "SELECT " EDGE_COLUMNS " FROM relationship INDEXED BY followers_by_change WHERE recipient = ?1" WHERE     \
    " ORDER BY value_changed_date DESC LIMIT ?3"
// The new followers, in the order the sorter gave them when they were read from the start index: those
// changed within the frame from the index of recent changes, which is in that order, then those changed
// before it (or never), which started after their last change. The page is ordered from index entries
// alone and only its own rows are read.
#define NEW_FOLLOWERS_ORDER " ORDER BY value_changed_date DESC, start_date, id"
#define LIST_NEW_FOLLOWERS                                                                                   \
    "SELECT " EDGE_COLUMNS " FROM relationship WHERE id IN ("                                                \
    "SELECT id FROM (SELECT id FROM relationship INDEXED BY followers_by_recent_change"                      \
    " WHERE recipient = ?1 AND value_changed_date > ?2" WHERE_STARTED NEW_FOLLOWERS_ORDER " LIMIT ?3)"       \
    " UNION ALL "                                                                                            \
    "SELECT id FROM (SELECT id FROM relationship INDEXED BY followers_started_after_change"                  \
    " WHERE recipient = ?1" WHERE_STARTED " AND (start_date > value_changed_date OR value_changed_date IS NULL)" \
    " AND (value_changed_date <= ?2 OR value_changed_date IS NULL)" NEW_FOLLOWERS_ORDER " LIMIT ?3))"        \
    NEW_FOLLOWERS_ORDER " LIMIT ?3"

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

constexpr DirectionStatements Followers {
    {COUNT_FOLLOWERS(""), LIST_FOLLOWERS("")},
    {COUNT_FOLLOWERS(" AND value = 1"), LIST_FOLLOWERS(" AND value = 1")},
    {COUNT_FOLLOWERS(COUNTED_STARTED), LIST_NEW_FOLLOWERS},
    {COUNT_FOLLOWERS(COUNTED_RECOVERED), LIST_FOLLOWERS(WHERE_RECOVERED)},
    {COUNT_FOLLOWERS(COUNTED_LOST), LIST_FOLLOWERS(WHERE_LOST)},
};
constexpr DirectionStatements Following {
    {COUNT_EDGES("actor", ""), LIST_EDGES("actor", "")},
    {COUNT_EDGES("actor", " AND value = 1"), LIST_EDGES("actor", " AND value = 1")},
    {COUNT_EDGES("actor", WHERE_STARTED), LIST_EDGES("actor", WHERE_STARTED)},
    {COUNT_EDGES("actor", WHERE_RECOVERED), LIST_EDGES("actor", WHERE_RECOVERED)},
    {COUNT_EDGES("actor", WHERE_LOST), LIST_EDGES("actor", WHERE_LOST)},
};

#undef LIST_NEW_FOLLOWERS
#undef NEW_FOLLOWERS_ORDER
#undef LIST_FOLLOWERS
#undef LIST_EDGES
#undef EDGE_COLUMNS
#undef COUNT_FOLLOWERS
#undef COUNT_EDGES
#undef COUNTED_LOST
#undef COUNTED_RECOVERED
#undef COUNTED_STARTED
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
