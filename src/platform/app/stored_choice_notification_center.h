#pragma once

#include "notification_center.h"
#include "notification_permission_dialog.h"

#include <QString>

namespace velmorant::platform {

/// The desktop's notification permission. The desktop has no permission setting of its own, so the user's
/// choice is kept in a small file outside the app's user defaults (a reset of the app's data keeps it, as
/// the phone keeps its setting). A quiet (provisional) request is granted as provisional without asking
/// and never takes back a choice. A full request with no choice stored (or only a quiet one) asks the user
/// and stores the answer; with a stored choice it is answered from it. Answers come on the centre's own
/// serial queue.
class StoredChoiceNotificationCenter final : public NotificationCenter
{
public:
    /// The file "notification-permission.json" in the app's preferences folder, and the dialog.
    StoredChoiceNotificationCenter();
    /// The same file, and the app's own question.
    explicit StoredChoiceNotificationCenter(std::shared_ptr<NotificationPermissionAsker> asker);
    explicit StoredChoiceNotificationCenter(QString filePath,
                                            std::shared_ptr<NotificationPermissionAsker> asker
                                            = std::make_shared<NotificationPermissionDialog>());

    void getNotificationSettings(SettingsCompletion completion) override;
    void requestAuthorizationWithOptions(int options, AuthorizationCompletion completion) override;
    /// Stores the switch as the user's choice: authorized or denied.
    void setEnabledInSettings(bool enabled) override;

    /// The stored choice; notDetermined when nothing (readable) is stored.
    int storedStatus() const;
    /// Stores the user's choice; false when the file could not be written.
    bool setStoredStatus(int status);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace velmorant::platform
