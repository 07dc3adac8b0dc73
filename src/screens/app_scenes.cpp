/*
 * Fills the given storyboard with the app's scenes by handing the same shared instance to each
 * area's registration function in a fixed order. The order is dialogs, shell, detail, collage,
 * relationships, dashboard charts, top posts, best time, word cloud and then the dashboard itself.
 */
#include "app_scenes.h"

#include "screens/best_time/best_time_scenes.h"
#include "screens/dashboard/dashboard_chart_scenes.h"
#include "screens/dashboard/dashboard_scenes.h"
#include "screens/detail/detail_scenes.h"
#include "screens/relationships/relationship_scenes.h"
#include "screens/top_posts/top_posts_scenes.h"
#include "sharing/collage/collage_scenes.h"
#include "sharing/wordcloud_screen/word_cloud_scenes.h"
#include "shell/launch/shell_setup.h"
#include "ui_kit/dialogs/dialog_scenes.h"

namespace velmorant {

void registerAppScenes(const std::shared_ptr<platform::uik::UIStoryboard> &storyboard)
{
    registerDialogScenes(storyboard);
    registerShellScenes(storyboard);
    registerDetailScenes(storyboard);
    registerCollageScenes(storyboard);
    registerRelationshipScenes(storyboard);
    registerDashboardChartScenes(storyboard);
    registerTopPostsScenes(storyboard);
    registerBestTimeScenes(storyboard);
    registerWordCloudScenes(storyboard);
    registerDashboardScenes(storyboard);
}

} // namespace velmorant
