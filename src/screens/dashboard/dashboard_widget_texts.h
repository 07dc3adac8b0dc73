#pragma once

#include "social/rankings/dashboard_figures.h"

#include <QString>
#include <array>

namespace velmorant::dashboard_widgets {

/// A count with its change over a period: the period's length in days and the texts of the value, the
/// change ("%+d", empty when there is none) and the change's title (empty with it).
struct PeriodTexts
{
    int days = 7;
    QString value;
    QString variation;
    QString variationTitle;

    friend bool operator==(const PeriodTexts &, const PeriodTexts &) = default;
};

/// The follower counts now and at the ends of the days 7 and 30 days ago.
struct FollowerCounts
{
    qint64 now = 0;
    qint64 sevenDaysAgo = 0;
    qint64 thirtyDaysAgo = 0;
};
/// The month's gain when the week brought no change, else the week's change. `variationFormat` is the
/// localized title of a change, filled with the days.
PeriodTexts followersTexts(const FollowerCounts &counts, const QString &variationFormat);

/// The post counts now and 7 and 30 days ago.
struct PostCounts
{
    qint64 total = 0;
    qint64 sevenDaysAgo = 0;
    qint64 thirtyDaysAgo = 0;
};
/// The week unless it brought fewer than 7 posts, then the month; no change shown when the count then was
/// the same.
PeriodTexts contentItemsTexts(const PostCounts &counts, const QString &variationFormat);

/// The engagement period: the week, unless its tweets earned fewer than 7 likes, then the month.
int engagementDays(const EngagementStats &lastSevenDays);

/// One engagement measure: its sum, its change from the period before, its mean per post and the change of
/// that mean; a change without a base to compare with is empty.
struct MeasureTexts
{
    QString value;
    QString variation;
    QString average;
    QString averageVariation;

    friend bool operator==(const MeasureTexts &, const MeasureTexts &) = default;
};
enum class Measure { likes, comments, shares };
/// Likes and comments show whole percents, shares one decimal.
MeasureTexts measureTexts(const EngagementStats &current, const EngagementStats &previous, Measure measure);

/// The standing among all users, kept between 5 % and 99 %.
double clampedComparison(double value);

/// The content-loaded parameter "Contents": "Posts: 12, Photos: 3, Videos: 1", without the posts for
/// Instagram (2). Counts are text posts, photos, videos.
QString contentsParameter(int platform, const std::array<qint32, 3> &counts);

} // namespace velmorant::dashboard_widgets
