/*
 * Turns the dashboard's raw counts and engagement sums into the texts its cards show, and chooses
 * each card's period. followersTexts and contentItemsTexts choose 7 or 30 days and hand the
 * numbers to periodTexts. engagementDays picks the engagement period, and measureTexts compares
 * one measure with the period before. clampedComparison and contentsParameter prepare the
 * comparison value and a parameter string, and nothing is kept between calls.
 */
#include "dashboard_widget_texts.h"

#include "dashboard_number_format.h"
#include "platform/foundation/string_format.h"

#include <algorithm>

namespace velmorant::dashboard_widgets {

namespace {

QString whole(qint64 value)
{
    return QString::number(value);
}

QString signedWhole(qint64 value)
{
    // Only positive changes get a "+": 5 gives "+5", -5 gives "-5", and 0 gives "0".
    return value > 0 ? QStringLiteral("+") + QString::number(value) : QString::number(value);
}

PeriodTexts periodTexts(int days, qint64 value, qint64 change, bool showsChange,
                        const QString &variationFormat)
{
    PeriodTexts texts;
    texts.days = days;
    texts.value = whole(value);
    // Without a change both variation texts stay empty, but the days are still set for the chart.
    if (showsChange) {
        texts.variation = signedWhole(change);
        texts.variationTitle = platform::formatLocalized(variationFormat, {days});
    }
    return texts;
}

QString percent(double value, Measure measure)
{
    return dashboard_format::fixed(value, measure == Measure::shares ? 1 : 0, true) + QLatin1Char('%');
}

qint32 measureOf(const EngagementStats &stats, Measure measure)
{
    switch (measure) {
    case Measure::likes:
        return stats.likes;
    case Measure::comments:
        return stats.comments;
    case Measure::shares:
        return stats.shares;
    }
    // Reached only for an enum value outside the three cases.
    return 0;
}

} // namespace

PeriodTexts followersTexts(const FollowerCounts &counts, const QString &variationFormat)
{
    // The month is chosen only when the week brought no change and the month brought a gain. Now
    // 120, 120 a week ago and 100 a month ago shows "+20" over 30 days. With 130 a month ago it
    // stays the week, with change 0 and empty texts.
    const bool month = counts.now - counts.thirtyDaysAgo > 0 && counts.sevenDaysAgo == counts.now;
    const qint64 change = counts.now - (month ? counts.thirtyDaysAgo : counts.sevenDaysAgo);
    return periodTexts(month ? 30 : 7, counts.now, change, change != 0, variationFormat);
}

PeriodTexts contentItemsTexts(const PostCounts &counts, const QString &variationFormat)
{
    // Fewer than 7 new posts in the week, or a drop, switch to the month. A total of 50, with 47 a
    // week ago and 40 a month ago, gives "+10" over 30 days.
    const bool month = counts.total - counts.sevenDaysAgo < 7;
    const qint64 before = month ? counts.thirtyDaysAgo : counts.sevenDaysAgo;
    return periodTexts(month ? 30 : 7, counts.total, counts.total - before, before != counts.total,
                       variationFormat);
}

int engagementDays(const EngagementStats &lastSevenDays)
{
    return lastSevenDays.likes < 7 ? 30 : 7;
}

MeasureTexts measureTexts(const EngagementStats &current, const EngagementStats &previous, Measure measure)
{
    // Counts are 32-bit: every ratio is taken in floating point.
    const double c = measureOf(current, measure);
    const double p = measureOf(previous, measure);
    const double n = current.count;
    const double q = previous.count;
    // A period with no posts has average 0, so there is no division by zero.
    const double average = n < 1 ? 0 : c / n;
    MeasureTexts texts;
    texts.value = whole(measureOf(current, measure));
    // 30 likes now against 20 before gives (30 / 20 - 1) * 100 = 50. With fewer than 1 before, the
    // variation stays empty.
    if (p >= 1)
        texts.variation = percent((c / p - 1) * 100, measure);
    texts.average = dashboard_format::fixed(average, 1);
    // Compares with the previous mean p / q: 30 likes over 10 posts (3.0) against 20 over 10 (2.0)
    // gives 50.
    if (q > 0 && p / q > 0)
        texts.averageVariation = percent((average / (p / q) - 1) * 100, measure);
    return texts;
}

double clampedComparison(double value)
{
    // The bounds are single precision, as the figures were always compared.
    return std::clamp(value, double(0.05f), double(0.99f));
}

QString contentsParameter(int platform, const std::array<qint32, 3> &counts)
{
    // Only platforms 1 and 3 get the leading posts part; other platforms start with Photos.
    const QString posts = platform == 1 || platform == 3
        ? platform::formatLocalized(QStringLiteral("%@: %@, "), {QStringLiteral("Posts"), whole(counts[0])})
        : QString();
    return platform::formatLocalized(
        QStringLiteral("%@%@: %@, %@: %@"),
        {posts, QStringLiteral("Photos"), whole(counts[1]), QStringLiteral("Videos"), whole(counts[2])});
}

} // namespace velmorant::dashboard_widgets
