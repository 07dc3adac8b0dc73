/*
 * Computes the dashboard's figures for one reference account from its ranked tweets (group 1)
 * joined to their content items, in the store context given at construction. Range reads bind the
 * account, an optional start and an optional end into one of two SQL forms, the by-date form being
 * used when there is a start. They then fold the rows into counts, sums or per-weekday-and-hour
 * tables. Whole-history counts come from the stored `ranked_tweet_count` numbers, and follower
 * counts from `profile_history` snapshots. Formulas go through `ArithmeticExpression` with a
 * logged fallback, and static helpers rank hashtags, pick best hours, read stored best-time
 * figures and import follower history.
 */
#include "dashboard_figures.h"

#include "core/statistics/statistics_helper.h"
#include "core/utils/calendar.h"
#include "core/utils/utils.h"
#include "social/model/profile.h"
#include "social/model/profile_history.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>

namespace velmorant {

namespace {

using platform::Sql;

// The account's ranked tweets, created in [?2, ?3) where given.
#define RANKED_TWEETS                                                                                        \
    " FROM top_element t JOIN content_item c ON c.id = t.content_item"                                       \
    " WHERE t.reference_profile = ?1 AND t.group_type = 1"                                                   \
    " AND (?2 IS NULL OR c.created_date >= ?2) AND (?3 IS NULL OR c.created_date < ?3)"
// The same rows when the range has a start (?2 not NULL): read from the tweets created since then, by
// date, each looked up among the ranked ones, so that the recent windows the dashboard shows cost what
// they hold rather than the whole history.
#define RANKED_TWEETS_SINCE                                                                                  \
    " FROM content_item c CROSS JOIN top_element t"                                                          \
    " ON t.reference_profile = ?1 AND t.group_type = 1 AND t.content_item = c.id"                            \
    " WHERE c.created_date >= ?2 AND (?3 IS NULL OR c.created_date < ?3)"

/// One of two forms of a read of the rows created in [from, to): by date when the range has a start.
platform::Statement rankedTweets(StoreContext &context, Sql since, Sql all, RowId referenceProfile,
                                 std::optional<DateMs> from, std::optional<DateMs> to)
{
    // Only `from` chooses the form. Both forms use ?1 to ?3 alike, so one `bindAll` serves either,
    // and the by-date form relies on ?2 being set.
    platform::Statement s = context.statement(from ? since : all);
    s.bindAll(referenceProfile, from, to);
    return s;
}

qint32 clamped32(qint64 value)
{
    // Out-of-range values saturate rather than wrap. Example: 3,000,000,000 gives 2,147,483,647.
    return qint32(
        std::clamp<qint64>(value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

double largestPositive(const double *values, std::size_t count)
{
    // Starting at 0 means the -1 markers for empty cells never become the maximum, and a table of
    // only -1 gives 0.
    double largest = 0;
    for (std::size_t i = 0; i < count; ++i)
        largest = std::max(largest, values[i]);
    return largest;
}

double mean(double sum, qint64 count)
{
    // -1 keeps a cell with no tweet apart from a real mean of 0.
    return count > 0 ? sum / double(count) : -1;
}

} // namespace

DashboardFigures::DashboardFigures(StoreContext &context, RowId referenceProfile)
    : m_context(context)
    , m_referenceProfile(referenceProfile)
{
}

double DashboardFigures::evaluateFormula(const Formula &formula,
                                         const ArithmeticExpression::Variables &variables)
{
    const ArithmeticExpression::Result result = ArithmeticExpression::evaluate(formula.text, variables);
    if (const double *value = std::get_if<double>(&result))
        return *value;
    // Logs one error event that names the formula's key, then falls back to the default text with
    // the same variables.
    const platform::Error &error = std::get<platform::Error>(result);
    StatisticsHelper::logErrorEvent(QStringLiteral("dashboardFormula"),
                                    {{QStringLiteral("Formula"), formula.key},
                                     {QStringLiteral("Code"), error.code},
                                     {QStringLiteral("Description"), error.description}});
    const ArithmeticExpression::Result fallback
        = ArithmeticExpression::evaluate(formula.defaultText, variables);
    if (const double *value = std::get_if<double>(&fallback))
        return *value;
    // A failing default gives 0 and logs no second event.
    return 0;
}

qint32 DashboardFigures::socialScore(std::optional<DateMs> before, const Formula &formula)
{
    // Example: a tweet with 10 likes, 2 comments and 0 shares adds 12.2 to `raw`.
    double raw = 0;
    qint64 count = 0;
    {
        platform::Statement s
            = m_context.statement("SELECT c.like_count, c.comment_count, c.share_count" RANKED_TWEETS);
        // No start is bound, so this covers every ranked tweet created before `before`, the end
        // being exclusive; an empty `before` means all of them.
        s.bindAll(m_referenceProfile, std::nullopt, before);
        while (s.step()) {
            // Each tweet's term in single precision, their sum in double.
            const float term = float(s.int64(0)) + 1.1f * float(s.int64(1)) + 1.1f * float(s.int64(2));
            raw += term;
            ++count;
        }
    }
    // With no tweets or no engagement, `raw` stays 0 and the formula is not evaluated, so the
    // score is 0.
    if (raw > 0) {
        // At least 1, so a formula that divides by `followerCount` never divides by 0.
        const double followers = double(std::max<qint64>(followerCount(before), 1));
        const float value = float(evaluateFormula(formula,
                                                  {{QStringLiteral("score"), raw},
                                                   {QStringLiteral("contentItemCount"), double(count)},
                                                   {QStringLiteral("followerCount"), followers}}));
        // A finite double can still overflow a float.
        raw = std::isfinite(value) ? value : 0;
    }
    // `std::round` rounds halves away from zero (12.5 to 13, -12.5 to -13), and the clamp keeps
    // the cast to `qint32` in range.
    return qint32(std::clamp<double>(std::round(raw), std::numeric_limits<qint32>::min(),
                                     std::numeric_limits<qint32>::max()));
}

double DashboardFigures::normalizedSocialScore(qint32 score, const Formula &formula)
{
    // A non-finite result becomes 0 and is then raised to the 0.01 floor.
    const float value = float(evaluateFormula(formula, {{QStringLiteral("x"), double(score)}}));
    return std::clamp(std::isfinite(value) ? double(value) : 0.0, 0.01, 0.99);
}

qint64 DashboardFigures::followerCount(std::optional<DateMs> date)
{
    const std::optional<qint64> current
        = m_context.scalar<qint64>("SELECT follower_count FROM profile WHERE id = ?", m_referenceProfile);
    if (!date)
        return current.value_or(0);
    // The limit is one day after `date`, so a snapshot dated within that next day still counts as
    // "before". Equal dates are resolved by the highest id.
    const DateMs limit = *date + dayMs;
    if (const auto before = m_context.scalar<qint64>(
            "SELECT coalesce(follower_count, 0) FROM profile_history WHERE profile = ? AND date < ?"
            " ORDER BY date DESC, id DESC LIMIT 1",
            m_referenceProfile, limit))
        return *before;
    // Only when no snapshot precedes the limit does the earliest one at or after it serve.
    if (const auto after = m_context.scalar<qint64>(
            "SELECT coalesce(follower_count, 0) FROM profile_history WHERE profile = ? AND date >= ?"
            " ORDER BY date, id LIMIT 1",
            m_referenceProfile, limit))
        return *after;
    return current.value_or(0);
}

qint64 DashboardFigures::contentItemCount(std::optional<DateMs> date)
{
    // A missing profile row or a NULL count reads as 0, which falls back to the summed per-type
    // counts.
    qint64 count
        = m_context.scalar<qint64>("SELECT content_item_count FROM profile WHERE id = ?", m_referenceProfile)
              .value_or(0);
    // The store keeps the numbers of each account's ranked tweets by type.
    if (count == 0)
        count = m_context
                    .scalar<qint64>("SELECT sum(count) FROM ranked_tweet_count WHERE reference_profile = ?",
                                    m_referenceProfile)
                    .value_or(0);
    // Example: 500 tweets in total and 20 ranked tweets created at or after `date` give 480.
    if (date)
        count -= m_context
                     .scalar<qint64>("SELECT count(*)" RANKED_TWEETS_SINCE, m_referenceProfile, *date,
                                     std::nullopt)
                     .value_or(0);
    return count;
}

std::array<qint32, 3> DashboardFigures::contentTypeCount(std::optional<DateMs> from, std::optional<DateMs> to)
{
    // Zero-initialised, so a type with no row reads 0.
    std::array<qint32, 3> counts {};
    // Only when both bounds are absent do the stored counts serve; an end without a start scans
    // the ranked rows.
    if (!from && !to) {
        // The whole history, from the numbers the store keeps.
        platform::Statement s = m_context.statement(
            "SELECT content_type, count FROM ranked_tweet_count WHERE reference_profile = ?"
            " AND content_type BETWEEN 0 AND 2");
        s.bindAll(m_referenceProfile);
        // The `BETWEEN 0 AND 2` condition keeps the type usable as an index into the three slots.
        while (s.step())
            counts[std::size_t(s.int64(0))] = clamped32(s.int64(1));
        return counts;
    }
#define COUNT_BY_TYPE "SELECT c.content_type, count(*)"
#define KNOWN_TYPES " AND c.content_type BETWEEN 0 AND 2 GROUP BY c.content_type"
    // The macros are spliced as adjacent string literals: the select list goes first, the type
    // filter and grouping go after the `WHERE` of either form.
    platform::Statement s
        = rankedTweets(m_context, COUNT_BY_TYPE RANKED_TWEETS_SINCE KNOWN_TYPES,
                       COUNT_BY_TYPE RANKED_TWEETS KNOWN_TYPES, m_referenceProfile, from, to);
#undef KNOWN_TYPES
#undef COUNT_BY_TYPE
    while (s.step())
        counts[std::size_t(s.int64(0))] = clamped32(s.int64(1));
    return counts;
}

EngagementStats DashboardFigures::engagementStats(std::optional<DateMs> from, std::optional<DateMs> to)
{
#define SUMS "SELECT count(*), total(c.like_count), total(c.comment_count), total(c.share_count)"
    platform::Statement s
        = rankedTweets(m_context, SUMS RANKED_TWEETS_SINCE, SUMS RANKED_TWEETS, m_referenceProfile, from, to);
#undef SUMS
    // An aggregate without `GROUP BY` yields one row even when nothing matches, and SQLite's
    // `total()` gives 0.0 rather than NULL, so an empty range reads as zeros.
    if (!s.step())
        return {};
    auto sum = [&](int column) {
        // `total()` returns a real, which is capped at 4e18 so the conversion to `qint64` stays in
        // range and then clamped to `qint32`. Example: 5e9 likes give 2,147,483,647.
        return clamped32(qint64(std::min(s.real(column), 4e18)));
    };
    return {clamped32(s.int64(0)), sum(1), sum(2), sum(3)};
}

QHash<QString, float> DashboardFigures::hashtags()
{
    QHash<QString, float> weights;
    platform::Statement s
        = m_context.statement("SELECT c.text, t.activity_index" RANKED_TWEETS " AND length(c.text) > 0");
    s.bindAll(m_referenceProfile, std::nullopt, std::nullopt);
    while (s.step()) {
        const QString text = s.text(0);
        const float score = float(s.real(1));
        // Each match adds the tweet's `activity_index`, so a tag written twice in one tweet adds
        // twice, and tags differing only in case share one key.
        for (QRegularExpressionMatchIterator it = Utils::getHashtagRegularExpression().globalMatch(text);
             it.hasNext();)
            weights[it.next().captured().toLower()] += score;
    }
    return weights;
}

bool DashboardFigures::hasHashtags()
{
    // Only a text with a "#" can hold one, and the first found answers.
    platform::Statement s = m_context.statement("SELECT c.text" RANKED_TWEETS " AND instr(c.text, '#') > 0");
    s.bindAll(m_referenceProfile, std::nullopt, std::nullopt);
    while (s.step()) {
        // The SQL `instr` test is only a prefilter, and the regular expression decides.
        if (Utils::getHashtagRegularExpression().match(s.text(0)).hasMatch())
            return true;
    }
    return false;
}

QStringList DashboardFigures::topHashtags()
{
    return topHashtags(hashtags());
}

QStringList DashboardFigures::topHashtags(const QHash<QString, float> &weights)
{
    QStringList list = weights.keys();
    // Weight descending, and ties broken by `QString` order. Example: {a: 2, b: 3, c: 2} gives b,
    // a, c.
    std::sort(list.begin(), list.end(), [&](const QString &a, const QString &b) {
        const float wa = weights.value(a);
        const float wb = weights.value(b);
        return wa != wb ? wa > wb : a < b;
    });
    return list;
}

BestTimeToPostStats DashboardFigures::bestTimeToPost()
{
    std::array<std::array<double, 24>, 7> sum {};
    std::array<std::array<qint64, 24>, 7> count {};
    const QTimeZone zone = Calendar::timeZone();
    {
        platform::Statement s = m_context.statement(
            "SELECT c.created_date, c.like_count + c.comment_count + c.share_count" RANKED_TWEETS
            " AND c.created_date IS NOT NULL");
        s.bindAll(m_referenceProfile, std::nullopt, std::nullopt);
        while (s.step()) {
            const QDateTime created = QDateTime::fromMSecsSinceEpoch(s.int64(0), zone);
            // Qt numbers Monday 1 to Sunday 7; the tables start on Sunday.
            const int weekday = created.date().dayOfWeek() % 7;
            const int hour = created.time().hour();
            sum[weekday][hour] += double(s.int64(1));
            ++count[weekday][hour];
        }
    }
    BestTimeToPostStats stats;
    for (int d = 0; d < 7; ++d) {
        double daySum = 0;
        qint64 dayCount = 0;
        for (int h = 0; h < 24; ++h) {
            // Each cell gets its mean, or -1 when no tweet fell in it.
            stats.hours[d][h] = mean(sum[d][h], count[d][h]);
            daySum += sum[d][h];
            dayCount += count[d][h];
        }
        for (int p = 0; p < 4; ++p) {
            double partSum = 0;
            qint64 partCount = 0;
            // Part p covers hours 6p to 6p+5. Example: p = 1 covers 6 to 11.
            for (int h = 6 * p; h < 6 * p + 6; ++h) {
                partSum += sum[d][h];
                partCount += count[d][h];
            }
            stats.dayParts[d][p] = mean(partSum, partCount);
        }
        stats.weekDays[d] = mean(daySum, dayCount);
        // The -1 markers of empty cells never raise a maximum.
        stats.hoursMax = std::max(stats.hoursMax, largestPositive(stats.hours[d].data(), 24));
        stats.dayPartsMax = std::max(stats.dayPartsMax, largestPositive(stats.dayParts[d].data(), 4));
    }
    stats.weekDaysMax = largestPositive(stats.weekDays.data(), 7);
    double best = 0;
    for (int h = 0; h < 24; ++h) {
        double hourSum = 0;
        qint64 hourCount = 0;
        for (int d = 0; d < 7; ++d) {
            hourSum += sum[d][h];
            hourCount += count[d][h];
        }
        // The hour's tweets are pooled over all weekdays, which is not the mean of the daily
        // means. Since `best` starts at 0, a mean of 0 never wins, and the strict `>` keeps the
        // earlier hour on ties. Example: hours 9 and 14 both with mean 5 give 9.
        if (hourCount > 0 && hourSum / double(hourCount) > best) {
            best = hourSum / double(hourCount);
            stats.bestHour = h;
        }
    }
    return stats;
}

qint32 DashboardFigures::bestHourOfWeekday(const BestTimeToPostStats &stats, int weekday)
{
    if (weekday < 0 || weekday > 6)
        return -1;
    qint32 best = -1;
    for (int h = 0; h < 24; ++h) {
        // Cells of -1 or 0 never qualify, and the strict `>` keeps the earliest of equal hours.
        if (stats.hours[weekday][h] > 0 && (best < 0 || stats.hours[weekday][h] > stats.hours[weekday][best]))
            best = h;
    }
    return best;
}

BestTimeToPostStats DashboardFigures::bestTimeToPostFromValue(const QVariant &value)
{
    BestTimeToPostStats stats;
    const QVariantMap node = value.toMap();
    auto number = [](const QVariant &v) {
        bool ok = false;
        // Values pass through float precision, and non-numbers or non-finite values become 0, so
        // missing cells stay 0 here rather than -1.
        const double d = double(float(v.toDouble(&ok)));
        return ok && std::isfinite(d) ? d : 0.0;
    };
    const QVariantList week = node.value(QStringLiteral("week")).toList();
    const QVariantList dayPart = node.value(QStringLiteral("dayPart")).toList();
    const QVariantList weekDay = node.value(QStringLiteral("weekDay")).toList();
    for (int d = 0; d < 7; ++d) {
        const QVariantList hours = d < week.size() ? week[d].toList() : QVariantList();
        for (int h = 0; h < 24 && h < hours.size(); ++h)
            stats.hours[d][h] = number(hours[h]);
        const QVariantList parts = d < dayPart.size() ? dayPart[d].toList() : QVariantList();
        for (int p = 0; p < 4 && p < parts.size(); ++p)
            stats.dayParts[d][p] = number(parts[p]);
        if (d < weekDay.size())
            stats.weekDays[d] = number(weekDay[d]);
        stats.hoursMax = std::max(stats.hoursMax, largestPositive(stats.hours[d].data(), 24));
        stats.dayPartsMax = std::max(stats.dayPartsMax, largestPositive(stats.dayParts[d].data(), 4));
    }
    stats.weekDaysMax = largestPositive(stats.weekDays.data(), 7);
    if (node.contains(QStringLiteral("bestHour")))
        stats.bestHour = qint32(std::clamp(number(node.value(QStringLiteral("bestHour"))), -1.0, 23.0));
    return stats;
}

void DashboardFigures::importFollowerCountHistory(StoreContext &context, RowId referenceProfile,
                                                  const QVariantMap &history)
{
    QStringList days = history.keys();
    // The keys are fixed-width "yyyyMMdd", so descending text order is descending date order and
    // the newest day is inserted first.
    std::sort(days.begin(), days.end(), std::greater<>());
    for (const QString &day : std::as_const(days)) {
        const QDate date = QDate::fromString(day, QStringLiteral("yyyyMMdd"));
        if (!date.isValid())
            continue;
        ProfileHistory snapshot;
        snapshot.profile = referenceProfile;
        // The snapshot is dated at the start of that day in Calendar's time zone.
        snapshot.date = toStoreDate(date.startOfDay(Calendar::timeZone()));
        // A count that is not a number reads as 0.
        snapshot.followerCount = history.value(day).toLongLong();
        snapshot.insert(context);
    }
}

} // namespace velmorant
