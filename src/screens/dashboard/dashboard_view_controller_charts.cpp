// The dashboard's chart operations, as the widgets call them.

#include "dashboard_view_controller.h"
#include "ui_kit/style/app_ui.h"

namespace velmorant {

QColor DashboardViewController::getChartMainColor()
{
    return AppUI::textHighlightedColor();
}

void DashboardViewController::showSocialScoreChartWithView(DashboardChartView &) { }

void DashboardViewController::showSocialScoreComparisonChartWithView(DashboardChartView &, double) { }

void DashboardViewController::showFollowersChartWithView(DashboardChartView &, int) { }

void DashboardViewController::showContentItemsChartWithView(DashboardChartView &, int) { }

void DashboardViewController::showEngagementChartWithView(DashboardChartView &, int) { }

void DashboardViewController::showHashtagsChartWithView(DashboardChartView &) { }

} // namespace velmorant
