#pragma once

#include "platform/app/notification_permission_dialog.h"

namespace velmorant {

/// The desktop's question whether the app may send notifications, asked in the app's own alert: its button
/// allows them; closing it, or another alert taking its place, does not. Main thread only.
class NotificationPermissionAlert final : public platform::NotificationPermissionAsker
{
public:
    void askForPermission(Answer answer) override;

    /// Makes the app's notification centre ask with this alert.
    static void install();
};

} // namespace velmorant
