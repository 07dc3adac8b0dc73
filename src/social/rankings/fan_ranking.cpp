/*
 * Ranks the fans of one reference account: the top_element rows of group type 0 that have a
 * positive activity index. All the SQL shares one condition block, which can narrow the fans by
 * the follow edge in each direction and by newness. FanCriteria turns the filter values a screen
 * selected into those conditions. FanRanking::fetch counts the fans, fetches them in rank order,
 * then reads the previous scores to give each row a rank gap. For climbing and falling answers it
 * keeps only the movers among the first 1000 fans and orders them by gap.
 */
#include "fan_ranking.h"

#include <QHash>
#include <algorithm>

namespace velmorant {

namespace {

using platform::Sql;

// ?1 the reference profile, ?2 whether the fan follows it, ?3 whether it follows the fan (NULL: either),
// ?4 new fans only.
#define FAN_CONDITIONS                                                                                       \
    " WHERE t.reference_profile = ?1 AND t.group_type = 0"                                                   \
    " AND (?2 IS NULL OR EXISTS (SELECT 1 FROM relationship e"                                               \
    "  WHERE e.actor = t.profile AND e.recipient = ?1 AND e.value = 1) = ?2)"                                \
    " AND (?3 IS NULL OR EXISTS (SELECT 1 FROM relationship e"                                               \
    "  WHERE e.actor = ?1 AND e.recipient = t.profile AND e.value = 1) = ?3)"                                \
    " AND (?4 = 0 OR t.previous_activity_index = -1)"
// Joins profile so a fetch can read each fan's account and break score ties by its profile_id.
#define FAN_ROWS " FROM top_element t JOIN profile p ON p.id = t.profile" FAN_CONDITIONS

// Counts only fans with a positive current score, the same rows FetchFans returns when it has no
// limit.
constexpr Sql CountFans = "SELECT count(*) FROM top_element t" FAN_CONDITIONS " AND t.activity_index > 0";
// ?5 the limit (-1: all).
constexpr Sql FetchFans
    = "SELECT " TOP_ELEMENT_SELECT_COLUMNS ", " PROFILE_SELECT_COLUMNS FAN_ROWS
      " AND t.activity_index > 0 ORDER BY t.activity_index DESC, CAST(p.profile_id AS TEXT) DESC LIMIT ?5";
// The floor is the lowest positive previous score among the fans ranked now. Previous scores of 0
// or -1 (the value the new-fans condition tests for) never set it.
constexpr Sql PreviousFloor = "SELECT min(t.previous_activity_index) FROM top_element t" FAN_CONDITIONS
                              " AND t.activity_index > 0 AND t.previous_activity_index > 0";
// ?5 the floor.
constexpr Sql PreviousOrder = "SELECT t.id" FAN_ROWS " AND t.previous_activity_index >= ?5"
                              " ORDER BY t.previous_activity_index DESC, CAST(p.profile_id AS TEXT) DESC LIMIT 1000";

#undef FAN_ROWS
#undef FAN_CONDITIONS

// The same depth as the LIMIT 1000 of PreviousOrder. A moving answer looks at the first 1000
// current fans, and their previous positions reach that far.
constexpr int movementWindow = 1000;

// Binds the four parameters of the shared condition block; each caller binds ?5 itself where its
// query has one.
platform::Statement bound(StoreContext &context, Sql sql, RowId reference, const FanCriteria &c)
{
    platform::Statement s = context.statement(sql);
    s.bind(1, reference);
    s.bind(2, c.fanFollows);
    s.bind(3, c.followsFan);
    s.bind(4, c.newOnly);
    return s;
}

// Stores the required value and flags a conflict when an earlier value required the opposite. For
// example, "Mutual" sets followsFan to true, then "None" sets it to false, so matchesNothing
// becomes true. The field keeps the last value, but the conflict makes count() answer 0.
void require(std::optional<bool> &field, bool value, bool &conflict)
{
    if (field && *field != value)
        conflict = true;
    field = value;
}

} // namespace

// Null entries in the list are skipped.
FanCriteria FanCriteria::fromFilterValues(const TopElementFilterValueList &values)
{
    FanCriteria criteria;
    for (const std::shared_ptr<TopElementFilterValue> &value : values) {
        if (value)
            criteria.add(value->name);
    }
    return criteria;
}

FanCriteria &FanCriteria::add(const QString &valueName)
{
    // An unknown name, such as "All", matches no branch and leaves the criteria unchanged.
    if (valueName == QLatin1String("Followers")) {
        require(fanFollows, true, matchesNothing);
    } else if (valueName == QLatin1String("Mutual")) {
        require(fanFollows, true, matchesNothing);
        require(followsFan, true, matchesNothing);
    } else if (valueName == QLatin1String("FollowersNotFollowing")) {
        require(fanFollows, true, matchesNothing);
        require(followsFan, false, matchesNothing);
    } else if (valueName == QLatin1String("FollowingNotFollowers")) {
        require(fanFollows, false, matchesNothing);
        require(followsFan, true, matchesNothing);
    } else if (valueName == QLatin1String("None")) {
        require(fanFollows, false, matchesNothing);
        require(followsFan, false, matchesNothing);
    } else if (valueName == QLatin1String("New")) {
        newOnly = true;
    } else if (valueName == QLatin1String("Climbing")) {
        // "Climbing" and "Falling" overwrite each other: the later one wins, and no conflict is
        // flagged.
        movement = Movement::climbing;
    } else if (valueName == QLatin1String("Falling")) {
        movement = Movement::falling;
    }
    return *this;
}

FanRanking::FanRanking(RowId referenceProfile, FanCriteria criteria)
    : m_referenceProfile(referenceProfile)
    , m_criteria(criteria)
{
}

qint32 FanRanking::count(StoreContext &context) const
{
    // Conflicting criteria answer 0 without a query.
    if (m_criteria.matchesNothing)
        return 0;
    platform::Statement s = bound(context, CountFans, m_referenceProfile, m_criteria);
    // A query that returns no row also answers 0.
    return s.step() ? qint32(s.int64(0)) : 0;
}

FanRanking::Answer FanRanking::fetch(StoreContext &context, int visibleCount) const
{
    Answer answer;
    // The count runs first, so an empty or conflicting ranking returns before any fetch. A moving
    // answer replaces this count further down.
    answer.count = count(context);
    if (answer.count == 0)
        return answer;
    const bool moving = m_criteria.movement != FanCriteria::Movement::none;
    {
        platform::Statement s = bound(context, FetchFans, m_referenceProfile, m_criteria);
        // A moving answer fetches the first 1000 fans, because it keeps only the movers among them
        // and cuts to visibleCount afterwards. Otherwise the limit is visibleCount, or -1 (all)
        // when visibleCount is 0 or negative.
        s.bind(5, moving ? qint64(movementWindow) : (visibleCount > 0 ? qint64(visibleCount) : qint64(-1)));
        while (s.step()) {
            RankedFan row {Fan::fromRow(s), Profile::fromRow(s, TopElement::selectColumnCount)};
            // Ranks follow the fetch order from 1 and stop at 32767 so they fit a qint16. The gap
            // is cleared so that only this answer's comparison sets it.
            row.fan.rank = qint16(std::min<qsizetype>(answer.rows.size() + 1, 32767));
            row.fan.rankGap = std::nullopt;
            answer.rows.append(std::move(row));
        }
    }
    std::optional<double> floor;
    {
        platform::Statement s = bound(context, PreviousFloor, m_referenceProfile, m_criteria);
        if (s.step() && !s.isNull(0))
            floor = s.real(0);
    }
    // With no floor, no gaps are set, and a moving answer ends up empty.
    if (floor) {
        QHash<RowId, qint64> previousPosition;
        platform::Statement s = bound(context, PreviousOrder, m_referenceProfile, m_criteria);
        s.bind(5, *floor);
        // Previous positions count from 1 in previous-score order. The map size is read before the
        // insert, so the first id gets 1.
        while (s.step())
            previousPosition.insert(s.int64(0), previousPosition.size() + 1);
        for (qsizetype i = 0; i < answer.rows.size(); ++i) {
            Fan &fan = answer.rows[i].fan;
            // Gap = previous position − current rank. A fan 5th before and 2nd now gets 3; one 2nd
            // before and 5th now gets −3. A fan outside the previous 1000 keeps no gap.
            if (const auto found = previousPosition.constFind(fan.rowId);
                found != previousPosition.constEnd())
                fan.rankGap = *found - (i + 1);
        }
    }
    if (moving) {
        const bool climbing = m_criteria.movement == FanCriteria::Movement::climbing;
        QList<RankedFan> moved;
        if (floor) {
            for (const RankedFan &row : std::as_const(answer.rows)) {
                // Climbing keeps positive gaps and falling keeps negative ones; fans with no gap
                // or a gap of 0 are dropped.
                if (row.fan.rankGap && (climbing ? *row.fan.rankGap > 0 : *row.fan.rankGap < 0))
                    moved.append(row);
            }
            // The largest climb or deepest fall comes first, and stable_sort keeps the current
            // rank order among equal gaps. For climbing, gaps 3, 7, 3 give 7 first, then the two
            // 3s in their earlier order.
            std::stable_sort(moved.begin(), moved.end(), [climbing](const RankedFan &a, const RankedFan &b) {
                return climbing ? *a.fan.rankGap > *b.fan.rankGap : *a.fan.rankGap < *b.fan.rankGap;
            });
            // Movers are renumbered from 1 among themselves; their gaps still compare with the
            // previous ranking.
            for (qsizetype i = 0; i < moved.size(); ++i)
                moved[i].fan.rank = qint16(std::min<qsizetype>(i + 1, 32767));
        }
        answer.rows = moved;
        // The count becomes the number of movers within the window, taken before the visible cut
        // below.
        answer.count = qint32(moved.size());
    }
    // Non-moving answers were already limited in SQL, so this cut only matters for moving ones.
    if (visibleCount > 0 && answer.rows.size() > visibleCount)
        answer.rows.resize(visibleCount);
    return answer;
}

} // namespace velmorant
