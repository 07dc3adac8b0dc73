#pragma once

#include "notification_center.h"
#include "platform/dispatch/dispatch_queue.h"

#include <QString>

namespace velmorant::platform {

/// The desktop's notification permission. The desktop has no permission dialog of its own, so the choice
/// is kept in a small file outside the app's user defaults (a reset of the app's data keeps it, as the
/// phone keeps its setting): a quiet (provisional) request is granted as provisional, a full request,
/// which follows the user's tap in the app's own prompt, is granted unless the user's choice says denied.
/// Answers come on the centre's own serial queue.
class StoredChoiceNotificationCenter final : public NotificationCenter
{
public:
    /// The file "notification-permission.json" in the app's preferences folder.
    StoredChoiceNotificationCenter();
    explicit StoredChoiceNotificationCenter(QString filePath);

    void getNotificationSettings(SettingsCompletion completion) override;
    void requestAuthorizationWithOptions(int options, AuthorizationCompletion completion) override;

    /// The stored choice; notDetermined when nothing (readable) is stored.
    int storedStatus() const;
    /// Stores the user's choice; false when the file could not be written.
    bool setStoredStatus(int status);

private:
    QString m_filePath;
    DispatchQueue m_queue;
};

} // namespace velmorant::platform
