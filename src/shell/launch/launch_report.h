#pragma once

#include "platform/app/first_frame_report.h"
#include "platform/qtuikit/ui_window.h"

#include <utility>

namespace velmorant {

/// The variable that asks the app to report the tab bar's first frame and end there: the launch
/// benchmark times a launch to that line.
inline constexpr char QuitAfterTabBarVariable[] = "VELMORANT_QUIT_AFTER_TAB_BAR";
/// The line written on stdout once the tab bar's first frame is painted.
inline constexpr char TabBarLine[] = "tab-bar\n";

/// When the variable is set: once the window's root becomes a screen of the class and the window has
/// painted it, writes the line and ends the process at once (nothing after it is measured or saved).
inline void reportRootFrameWhenAsked(const QString &rootClassName)
{
    if (!qEnvironmentVariableIsSet(QuitAfterTabBarVariable))
        return;
    // Observers hear of a new root before it is set: the frame counted is the first one painted once the root
    // is of that class. The watcher is installed at once, since the window paints a new root before the
    // work the root's appearance queued.
    platform::uik::UIWindow::addRootChangeObserver([rootClassName](platform::uik::UIWindow &window) {
        static bool watching = false;
        if (std::exchange(watching, true))
            return;
        platform::reportFrameAndExit(&window, TabBarLine, [rootClassName, target = &window] {
            const auto root = target->rootViewController();
            return root && root->className() == rootClassName;
        });
    });
}

} // namespace velmorant
