// The dashboard's chart operations, as the widgets call them.

#include "dashboard_charts.h"
#include "dashboard_view_controller.h"

namespace velmorant {

// Each method passes the given chart view straight to DashboardCharts, which draws into it. Apart
// from reading platform() for two of the charts, none of them reads or changes the controller.
QColor DashboardViewController::getChartMainColor()
{
    return DashboardCharts::getChartMainColor();
}

void DashboardViewController::showSocialScoreChartWithView(DashboardChartView &chart)
{
    DashboardCharts::showSocialScoreChart(chart);
}

void DashboardViewController::showSocialScoreComparisonChartWithView(DashboardChartView &chart, double value)
{
    DashboardCharts::showSocialScoreComparisonChart(chart, value);
}

void DashboardViewController::showFollowersChartWithView(DashboardChartView &chart, int days)
{
    // `days` is the period the card chose from its figures, 7 or 30, so the chart covers the same
    // span as the card's texts.
    DashboardCharts::showFollowersChart(chart, days);
}

void DashboardViewController::showContentItemsChartWithView(DashboardChartView &chart, int days)
{
    // Content items and engagement also pass the controller's current platform, so these two
    // charts follow the platform the dashboard shows.
    DashboardCharts::showContentItemsChart(chart, days, platform());
}

void DashboardViewController::showEngagementChartWithView(DashboardChartView &chart, int days)
{
    DashboardCharts::showEngagementChart(chart, days, platform());
}

void DashboardViewController::showHashtagsChartWithView(DashboardChartView &chart)
{
    DashboardCharts::showHashtagsChart(chart);
}

} // namespace velmorant
