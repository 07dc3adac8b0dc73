/*
 * Registers two scene builders on the storyboard, each making a fresh word-cloud screen: one under
 * the screen's class name, and one under the word-cloud feature's tab identifier, wrapped in a
 * navigation controller.
 */
#include "word_cloud_scenes.h"

#include "platform/qtuikit/ui_navigation_controller.h"
#include "platform/qtuikit/ui_storyboard.h"
#include "shell/tabbar/tab_bar_controller.h"
#include "word_cloud_view_controller.h"

namespace velmorant {

namespace uik = platform::uik;

void registerWordCloudScenes(const std::shared_ptr<uik::UIStoryboard> &storyboard)
{
    storyboard->registerScene(QStringLiteral("WordCloudViewController"),
                              [] { return std::make_shared<WordCloudViewController>(); });
    // With no tab identifier for the feature, only the first scene is registered.
    if (const std::optional<QString> tab = TabBarController::tabIdentifier(AppFeature::wordCloud)) {
        storyboard->registerScene(*tab, [] {
            return uik::UINavigationController::withRoot(std::make_shared<WordCloudViewController>());
        });
    }
}

} // namespace velmorant
