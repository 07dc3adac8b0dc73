/*
 * Maps each dialog scene name to a factory that builds a new controller of that class, so every
 * instantiation by name gives a fresh instance held by a shared_ptr. The storyboard pointer is
 * used without a null check, so the caller must pass a live one.
 */
#include "dialog_scenes.h"

#include "alert_view_controller.h"
#include "alert_view_controller_swift.h"
#include "loading_view_controller.h"

namespace velmorant {

void registerDialogScenes(const std::shared_ptr<platform::uik::UIStoryboard> &storyboard)
{
    storyboard->registerScene(QStringLiteral("AlertViewController"),
                              [] { return std::make_shared<AlertViewController>(); });
    storyboard->registerScene(QStringLiteral("AlertViewControllerSwift"),
                              [] { return std::make_shared<AlertViewControllerSwift>(); });
    storyboard->registerScene(QStringLiteral("AlertImageViewController"),
                              [] { return std::make_shared<AlertImageViewController>(); });
    storyboard->registerScene(QStringLiteral("LoadingViewController"),
                              [] { return std::make_shared<LoadingViewController>(); });
}

} // namespace velmorant
