/*
 * Registers the chart screen's factory under its scene identifier and a push segue named
 * "showTags" from any source to that scene, so any screen can push it through that segue.
 */
#include "dashboard_chart_scenes.h"

#include "dashboard_chart_view_controller.h"

namespace velmorant {

namespace uik = platform::uik;

void registerDashboardChartScenes(const std::shared_ptr<uik::UIStoryboard> &storyboard)
{
    storyboard->registerScene(DashboardChartViewController::SceneIdentifier,
                              [] { return std::make_shared<DashboardChartViewController>(); });
    storyboard->registerSegue(uik::UIStoryboard::AnySource, QStringLiteral("showTags"),
                              DashboardChartViewController::SceneIdentifier,
                              uik::UIStoryboard::SegueKind::push);
}

} // namespace velmorant
