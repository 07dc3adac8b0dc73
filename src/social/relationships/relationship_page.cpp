#include "relationship_page.h"

#include "social/model/profile.h"

namespace velmorant {

namespace {

using platform::Sql;

// The working sets of one page or one lost marking, private to the writer connection.
constexpr Sql CreateWorkTables
    // The ids take the profile keys' stored form (see Profile::storedKey): no affinity, so that the join
    // with the key index compares them as they are.
    = "CREATE TEMP TABLE IF NOT EXISTS page_ids(pid PRIMARY KEY) WITHOUT ROWID;"
      "CREATE TEMP TABLE IF NOT EXISTS page_edges(profile INTEGER PRIMARY KEY,"
      " edge INTEGER, value INTEGER);"
      "CREATE TEMP TABLE IF NOT EXISTS lost_edges(id INTEGER PRIMARY KEY);";

// Each profile of the page with its edge, if any: ME is the reference profile's end of the edge, OTHER
// the page's end. The page table is the outer loop (CROSS JOIN keeps the order), since the planner
// knows nothing of a temporary table's size; each id is looked up once in each index.
#define MATCH_PAGE_EDGES(ME, OTHER)                                                                          \
    "INSERT INTO temp.page_edges(profile, edge, value) SELECT f.id, r.id, r.value FROM temp.page_ids AS p"   \
    " CROSS JOIN profile AS f ON f.profile_id = p.pid"                                                       \
    " LEFT JOIN relationship AS r ON r." OTHER " = f.id AND r." ME " = ?1"
#define INSERT_PAGE_EDGES(ME, OTHER)                                                                         \
    "INSERT OR IGNORE INTO relationship(" OTHER ", " ME ", value, created_date, start_date,"                 \
    " value_changed_date, checked_date, created_value) SELECT profile, ?1, 1, ?2, ?3, ?2, ?2, 1"             \
    " FROM temp.page_edges WHERE edge IS NULL"

struct PageEdgeStatements
{
    Sql matchPageEdges;
    Sql insertPageEdges;
};

constexpr PageEdgeStatements FollowerPageEdges {MATCH_PAGE_EDGES("recipient", "actor"),
                                                INSERT_PAGE_EDGES("recipient", "actor")};
constexpr PageEdgeStatements FollowingPageEdges {MATCH_PAGE_EDGES("actor", "recipient"),
                                                 INSERT_PAGE_EDGES("actor", "recipient")};

#undef MATCH_PAGE_EDGES
#undef INSERT_PAGE_EDGES

} // namespace

void RelationshipPage::saveIds(StoreContext &context, RowId reference, RelationshipDirection direction,
                               const QStringList &ids, DateMs requestDate, bool isFirstTime)
{
    saveIds(context, reference, direction, requestDate, isFirstTime, [&](platform::Statement &add) {
        for (const QString &id : ids) {
            if (const std::optional<qint64> number = Profile::storedKey(id))
                add.bindInt64(1, *number);
            else
                add.bindText(1, id);
            add.run();
            add.reset();
        }
    });
}

void RelationshipPage::saveIds(StoreContext &context, RowId reference, RelationshipDirection direction,
                               const QList<qint64> &ids, DateMs requestDate, bool isFirstTime)
{
    saveIds(context, reference, direction, requestDate, isFirstTime, [&](platform::Statement &add) {
        for (const qint64 id : ids) {
            add.bindInt64(1, id);
            add.run();
            add.reset();
        }
    });
}

void RelationshipPage::saveIds(StoreContext &context, RowId reference, RelationshipDirection direction,
                               DateMs requestDate, bool isFirstTime,
                               const std::function<void(platform::Statement &add)> &addIds)
{
    const PageEdgeStatements &sql
        = direction == RelationshipDirection::followers ? FollowerPageEdges : FollowingPageEdges;
    if (!context.scalar<qint64>("SELECT 1 FROM profile WHERE id = ?", reference))
        return;
    context.executeScript(CreateWorkTables);

    context.execute("DELETE FROM temp.page_ids");
    {
        platform::Statement add = context.statement("INSERT OR IGNORE INTO temp.page_ids(pid) VALUES (?)");
        addIds(add);
    }
    // OR IGNORE: for a page of new keys it takes about half the time of ON CONFLICT DO NOTHING, which
    // searches the key index once more per row. Nothing else can fail here: the ids are never null, and
    // numeric ids are numbers (the keys' CHECK).
    context.execute("INSERT OR IGNORE INTO profile(profile_id) SELECT pid FROM temp.page_ids");

    context.execute("DELETE FROM temp.page_edges");
    context.execute(sql.matchPageEdges, reference);

    // An update with isNew false, value 1 and isStartDate true, for each edge whose value is not 1.
    context.execute("INSERT INTO relationship_history(relationship, date, value)"
                    " SELECT r.id, r.checked_date, 1 FROM temp.page_edges AS e CROSS JOIN relationship AS r"
                    " ON r.id = e.edge WHERE e.value <> 1 AND r.checked_date IS NOT NULL"
                    " AND r.value_changed_date IS NOT r.checked_date");
    context.execute("INSERT INTO relationship_history(relationship, date, value)"
                    " SELECT edge, ?1, 1 FROM temp.page_edges WHERE value <> 1",
                    requestDate);
    context.execute("UPDATE relationship SET value = 1,"
                    " start_date = CASE WHEN start_date IS NULL AND created_date IS value_changed_date"
                    " THEN ?1 ELSE start_date END,"
                    " value_changed_date = ?1, checked_date = ?1"
                    " WHERE id IN (SELECT edge FROM temp.page_edges WHERE value <> 1)",
                    requestDate);
    context.execute("UPDATE relationship SET checked_date = ?1"
                    " WHERE id IN (SELECT edge FROM temp.page_edges WHERE value = 1)",
                    requestDate);

    // A creation for every profile without an edge; its history point is kept on the edge.
    const OptionalDate startDate = isFirstTime ? OptionalDate() : OptionalDate(requestDate);
    context.execute(sql.insertPageEdges, reference, requestDate, startDate);
}

int RelationshipPage::markLostFollowers(StoreContext &context, RowId reference, DateMs requestDate)
{
    const bool sawFollowers
        = context
              .scalar<qint64>("SELECT 1 FROM relationship WHERE recipient = ?1 AND checked_date = ?2 LIMIT 1",
                              reference, requestDate)
              .has_value();
    if (!sawFollowers)
        return 0;

    context.executeScript(CreateWorkTables);
    context.execute("DELETE FROM temp.lost_edges");
    // Every follower is read here, so one pass over the table in its own order beats an index walk
    // that looks up each row's check date.
    context.execute("INSERT INTO temp.lost_edges(id) SELECT id FROM relationship NOT INDEXED"
                    " WHERE recipient = ?1 AND value > 0 AND checked_date < ?2",
                    reference, requestDate);
    // An update with isNew false and value 0 for each: a 0 never touches the start date.
    context.execute("INSERT INTO relationship_history(relationship, date, value)"
                    " SELECT r.id, r.checked_date, 0 FROM temp.lost_edges AS e CROSS JOIN relationship AS r"
                    " ON r.id = e.id WHERE r.value_changed_date IS NOT r.checked_date");
    context.execute("INSERT INTO relationship_history(relationship, date, value)"
                    " SELECT id, ?1, 0 FROM temp.lost_edges",
                    requestDate);
    return context.execute("UPDATE relationship SET value = 0, value_changed_date = ?1, checked_date = ?1"
                           " WHERE id IN (SELECT id FROM temp.lost_edges)",
                           requestDate);
}

} // namespace velmorant
