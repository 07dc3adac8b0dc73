/*
 * Shows the dashboard's hashtags as one full-size bar chart. loadView builds the chart view, then
 * viewDidLoad titles the screen and fills the chart, so m_chartView must exist before viewDidLoad
 * reads it.
 */
#include "dashboard_chart_view_controller.h"

#include "core/utils/utils.h"
#include "dashboard_charts.h"
#include "platform/charts/chart_view.h"
#include "platform/foundation/string_format.h"
#include "ui_kit/style/app_ui.h"

namespace velmorant {

namespace uik = platform::uik;

namespace {
constexpr qreal kChartMargin = 10;
}

void DashboardChartViewController::loadView()
{
    BaseViewController::loadView();
    uik::UIView *root = view();
    root->setBackgroundColor(Qt::white);
    // The chart is inset 10 points from every edge of the root view, and the resizing mask keeps
    // that inset as the root view resizes.
    m_chartView = new uik::ChartView(
        root->bounds().adjusted(kChartMargin, kChartMargin, -kChartMargin, -kChartMargin));
    m_chartView->setAutoresizingMask(uik::UIView::flexibleWidth | uik::UIView::flexibleHeight);
    root->addSubview(m_chartView);
}

void DashboardChartViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(platform::formatLocalized(
        Utils::getLocalizedString(QStringLiteral("DASHBOARD_HASHTAGS_DETAIL_TITLE")),
        {DashboardCharts::detailHashtagCount}));
    showChartWithView(*m_chartView);
}

void DashboardChartViewController::showChartWithView(uik::ChartView &chart)
{
    // No manager is passed, so the chart reads the shared dashboard manager.
    m_topHashtags = DashboardCharts::showTopHashtagsChart(chart, DashboardCharts::detailHashtagCount,
                                                          AppUI::textHighlightedColor());
}

} // namespace velmorant
