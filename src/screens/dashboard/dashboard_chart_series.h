#pragma once

#include "social/model/entity.h"
#include "social/rankings/dashboard_figures.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace velmorant {

/// The data behind the dashboard's charts, apart from any drawing.
namespace DashboardChartSeries {

/// The days of a chart over `count` days, oldest first: the midnight at the start of each day from
/// count − 1 days before now's day to now's day, in the calendar's zone (so a day across a change of
/// summer time is 23 or 25 hours long).
QList<QDateTime> dayAxis(const QDateTime &now, int count);

/// One ranked tweet as the per-day charts read it.
struct DayRow
{
    DateMs created = 0;
    std::optional<qint16> type;
    qint64 likes = 0;
    qint64 comments = 0;
    qint64 shares = 0;
};

/// What one day of a chart counts: its tweets by kind (text, photo, video) and its engagement sums.
struct DayBucket
{
    std::array<qint32, 3> typeCounts {};
    EngagementStats engagement;
    friend bool operator==(const DayBucket &, const DayBucket &) = default;
};

/// Sorts the rows into the days in one pass: day x holds the rows created from its midnight up to the
/// next day's (the last up to `end`); rows outside every day are dropped.
QList<DayBucket> bucketByDay(const QList<QDateTime> &days, const QDateTime &end,
                             const std::vector<DayRow> &rows);

/// Values are written at the points of a chart with fewer than 8 of them; more would crowd it.
bool showsValueLabels(qsizetype pointCount);

/// The heaviest `count` hashtags, the lightest first, so that a horizontal bar chart (which draws its
/// first bar at the bottom) shows the heaviest at the top.
QStringList shownHashtags(const QStringList &heaviestFirst, int count);

/// The day-and-month pattern of the locale (the "MM/dd" of its short date format: "MM/dd" in en_US,
/// "dd.MM" in de_DE), as a QDateTime format.
QString monthDayFormat(const QLocale &locale);

/// The measures a platform (1 Facebook, 2 Instagram, 3 Twitter) shows, as indexes into (text posts,
/// photos, videos) and (likes, comments, shares), with the palette entries each takes.
struct SeriesPart
{
    int measure = 0;
    int paletteEntry = 0;
};
QList<SeriesPart> contentItemParts(qint32 platform);
QList<SeriesPart> engagementParts(qint32 platform);

} // namespace DashboardChartSeries

} // namespace velmorant
