#pragma once

#include "core/app/app_receivers.h"

namespace velmorant {

/// The app delegate's way to the screen tracker: foreground and background notices.
class ScreenTrackerLifecycle final : public ScreenTrackerReceiver
{
public:
    void applicationWillEnterForeground() override;
    void applicationDidEnterBackground() override;
};

} // namespace velmorant
