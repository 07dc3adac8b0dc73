/*
 * Passes the foreground and background notices from the app delegate straight on to the screen
 * tracker's static entry points.
 */
#include "screen_tracker_receiver.h"

#include "view_controller_manager.h"

namespace velmorant {

void ScreenTrackerLifecycle::applicationWillEnterForeground()
{
    ViewControllerManager::applicationWillEnterForeground();
}

void ScreenTrackerLifecycle::applicationDidEnterBackground()
{
    ViewControllerManager::applicationDidEnterBackground();
}

} // namespace velmorant
