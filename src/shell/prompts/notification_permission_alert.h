#pragma once

#include "platform/app/notification_permission_dialog.h"

namespace velmorant {

/// The desktop's question whether the app may notify, in the app's words: the system's question, above the
/// app's window and every pop-up of the app until the user taps "Allow" or "Don't Allow". Main thread only.
class NotificationPermissionAlert final : public platform::NotificationPermissionAsker
{
public:
    void askForPermission(Answer answer) override;

    /// Makes the app's notification centre ask with this question.
    static void install();
};

} // namespace velmorant
