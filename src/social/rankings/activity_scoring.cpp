#include "activity_scoring.h"

#include "core/utils/calendar.h"
#include "social/engine/top_element_manager.h"

#include <QHash>
#include <cstring>

namespace velmorant {

namespace {

/// The decay of a score at a date. It depends only on the date's local day, which is looked up once per
/// quarter hour of the dates (every time zone's offsets and day changes fall on quarter hours, so all dates
/// of one quarter hour lie on the same local day); the decay is then computed once per local day and score.
class DecayCache
{
public:
    explicit DecayCache(const QDateTime &now)
        : m_now(now)
        , m_zone(Calendar::timeZone())
    {
    }

    float decay(float score, std::optional<DateMs> date)
    {
        if (!date)
            return score;
        const qint64 quarter = *date >= 0 ? *date / quarterMs : (*date - quarterMs + 1) / quarterMs;
        auto day = m_days.constFind(quarter);
        if (day == m_days.constEnd())
            day = m_days.insert(
                quarter, QDateTime::fromMSecsSinceEpoch(quarter * quarterMs, m_zone).date().toJulianDay());
        quint32 bits = 0;
        std::memcpy(&bits, &score, sizeof bits);
        const Key key {*day, bits};
        if (const auto found = m_cache.constFind(key); found != m_cache.constEnd())
            return *found;
        // Noon of that local day stands for every date of it.
        const QDateTime representative(QDate::fromJulianDay(*day), QTime(12, 0), m_zone);
        const float value = TopElementManager::getActivityIndex(score, representative, m_now);
        m_cache.insert(key, value);
        return value;
    }

private:
    static constexpr qint64 quarterMs = 15 * 60 * 1000;
    struct Key
    {
        qint64 day;
        quint32 score;
        friend bool operator==(const Key &, const Key &) = default;
        friend size_t qHash(const Key &key, size_t seed = 0) { return qHashMulti(seed, key.day, key.score); }
    };
    QDateTime m_now;
    QTimeZone m_zone;
    QHash<qint64, qint64> m_days;
    QHash<Key, float> m_cache;
};

} // namespace

qint32 ActivityScoring::scoreFans(StoreContext &context, RowId referenceProfile, DateMs runDate,
                                  const QDateTime &now)
{
    DecayCache decay(now);
    QHash<RowId, float> scores;
    auto add = [&](std::optional<RowId> account, float score, std::optional<DateMs> date) {
        if (!account || *account == referenceProfile)
            return;
        scores[*account] += decay.decay(score, date);
    };
    {
        // Retweets of the account's tweets and tweets that mention it, with each tag's author (none for a
        // tweet without tags).
        platform::Statement s
            = context.statement("SELECT c.id, c.actor, c.created_date, g.actor FROM content_item c"
                                " LEFT JOIN tag g ON g.object = c.id"
                                " WHERE c.shared_source IN (SELECT id FROM content_item WHERE actor = ?1)"
                                "  OR c.id IN (SELECT object FROM tag WHERE profile = ?1)"
                                " ORDER BY c.id, g.position, g.id");
        s.bindAll(referenceProfile);
        RowId lastItem = 0;
        while (s.step()) {
            const RowId item = s.int64(0);
            const std::optional<RowId> author = s.column<std::optional<RowId>>(1);
            const std::optional<DateMs> date = s.column<std::optional<DateMs>>(2);
            if (item != lastItem) {
                add(author, 1.2f, date);
                lastItem = item;
            }
            if (!s.isNull(3))
                add(s.int64(3), 1.0f, date);
        }
    }
    context.execute("UPDATE top_element SET previous_activity_index = activity_index, activity_index = 0"
                    " WHERE reference_profile = ? AND group_type = 0",
                    referenceProfile);
    for (auto it = scores.constBegin(); it != scores.constEnd(); ++it) {
        context.execute("INSERT INTO top_element(group_type, reference_profile, profile, activity_index,"
                        " previous_activity_index, run_start_date) VALUES (0, ?1, ?2, ?3, -1, ?4)"
                        " ON CONFLICT(reference_profile, group_type, profile)"
                        " DO UPDATE SET activity_index = excluded.activity_index,"
                        " run_start_date = excluded.run_start_date",
                        referenceProfile, it.key(), it.value(), runDate);
    }
    return qint32(scores.size());
}

void ActivityScoring::scoreContentItems(StoreContext &context, RowId referenceProfile, RowId lastRowBeforeRun,
                                        const QDateTime &now)
{
    DecayCache decay(now);
    struct Row
    {
        RowId id;
        float score;
    };
    QList<Row> rows;
    {
        platform::Statement s = context.statement(
            "SELECT t.id, c.like_count, c.reaction_count, c.comment_count, c.share_count, c.created_date"
            " FROM top_element t JOIN content_item c ON c.id = t.content_item"
            " WHERE t.reference_profile = ? AND t.group_type = 1");
        s.bindAll(referenceProfile);
        while (s.step()) {
            // The engagement in single precision, as the ranking has always formed it.
            const float engagement
                = float(s.int64(1)) + float(s.int64(2)) + 1.1f * float(s.int64(3)) + 1.1f * float(s.int64(4));
            rows.append({s.int64(0), decay.decay(engagement, s.column<std::optional<DateMs>>(5))});
        }
    }
    for (const Row &row : rows) {
        context.execute("UPDATE top_element SET previous_activity_index"
                        " = CASE WHEN id <= ?1 THEN activity_index ELSE previous_activity_index END,"
                        " activity_index = ?2 WHERE id = ?3",
                        lastRowBeforeRun, row.score, row.id);
    }
}

ActivityScoring::Totals ActivityScoring::totals(StoreContext &context, RowId referenceProfile,
                                                qint16 groupType)
{
    // Fans count only while their score is positive; ranked tweets always.
    platform::Statement s = context.statement(
        "SELECT count(CASE WHEN ?2 = 1 OR activity_index > 0 THEN 1 END), coalesce(max(activity_index), 0),"
        " total(activity_index) FROM top_element WHERE reference_profile = ?1 AND group_type = ?2");
    s.bindAll(referenceProfile, groupType);
    if (!s.step())
        return {};
    return {qint32(s.int64(0)), float(s.real(1)), float(s.real(2))};
}

RowId ActivityScoring::lastTopElementRow(StoreContext &context)
{
    return context.scalar<RowId>("SELECT max(id) FROM top_element").value_or(0);
}

} // namespace velmorant
