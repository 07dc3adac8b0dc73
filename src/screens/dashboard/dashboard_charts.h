#pragma once

#include "dashboard_chart_series.h"
#include "platform/charts/chart_view.h"
#include "social/rankings/dashboard_manager.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QStringList>

namespace velmorant {

/// The set-up of the dashboard's charts: each operation fills a widget's chart view with the manager's
/// figures over the last days (days on calendar midnights) and starts its growth. The manager is the
/// shared one unless a caller passes another. Main thread only.
class DashboardCharts
{
public:
    using ChartView = platform::uik::ChartView;

    static constexpr int widgetHashtagCount = 3;
    static constexpr int detailHashtagCount = 20;

    /// The colour of the charts' axis lines, grid lines, circles and highlighted texts.
    static QColor getChartMainColor();
    /// No description; the values grow over 2 s.
    static void setDefaultChart(ChartView &chart);
    /// The midnights of the last `count` days, oldest first; the X axis writes them as the locale's month
    /// and day.
    static QList<QDateTime> getxAxisDateValues(ChartView &chart, int count);
    /// The single line of the score and followers widgets over the points, white above the line and the
    /// grid background below it; values written under 8 points.
    static void setDefaultLineChart(ChartView &chart, const QList<QPointF> &values);

    /// The social score of each of the last 7 days, counted over the tweets created before its midnight.
    static void showSocialScoreChart(ChartView &chart,
                                     DashboardManager &manager = DashboardManager::sharedInstance());
    /// One bar of the user's standing (0.05 to 0.99) on an axis from 0% to 100%.
    static void showSocialScoreComparisonChart(ChartView &chart, double value);
    /// The follower count recorded by the end of each of the last `days` days.
    static void showFollowersChart(ChartView &chart, int days,
                                   DashboardManager &manager = DashboardManager::sharedInstance());
    /// The tweets of each of the last `days` days, stacked by kind (text posts, photos, videos).
    static void showContentItemsChart(ChartView &chart, int days, qint32 platform = 3,
                                      DashboardManager &manager = DashboardManager::sharedInstance());
    /// Likes, comments and shares of each of the last `days` days, one line each as the platform has them.
    static void showEngagementChart(ChartView &chart, int days, qint32 platform = 3,
                                    DashboardManager &manager = DashboardManager::sharedInstance());
    /// The 3 heaviest hashtags, the heaviest at the top.
    static void showHashtagsChart(ChartView &chart,
                                  DashboardManager &manager = DashboardManager::sharedInstance());
    /// The `count` heaviest hashtags with their labels in the colour; answers them as shown, lightest first.
    static QStringList showTopHashtagsChart(ChartView &chart, int count, const QColor &labelColor,
                                            DashboardManager &manager = DashboardManager::sharedInstance());

    /// The tweets of the manager's account by day over the days, read from the store in one pass; `end`
    /// closes the last day.
    static QList<DashboardChartSeries::DayBucket>
    dayBuckets(DashboardManager &manager, const QList<QDateTime> &days, const QDateTime &end);
};

} // namespace velmorant
