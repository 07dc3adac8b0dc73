#pragma once

#include "platform/foundation/error.h"

#include <functional>
#include <memory>
#include <mutex>

namespace velmorant::platform {

/// The notification permission as the system reports it. Other values may come and are kept as they are.
namespace NotificationAuthorizationStatus {
constexpr int notDetermined = 0;
constexpr int denied = 1;
constexpr int authorized = 2;
constexpr int provisional = 3;
constexpr int ephemeral = 4;
} // namespace NotificationAuthorizationStatus

/// What a permission request asks for, as bits.
namespace NotificationAuthorizationOption {
constexpr int badge = 1 << 0;
constexpr int sound = 1 << 1;
constexpr int alert = 1 << 2;
/// Permission to deliver quietly, granted without asking the user.
constexpr int provisional = 1 << 6;
} // namespace NotificationAuthorizationOption

/// The receiver of the notification centre's callbacks. It has no operations the app uses; an object that
/// adopts it is installed as the centre's delegate when the app asks for permission.
class NotificationCenterDelegate
{
public:
    virtual ~NotificationCenterDelegate() = default;
};

/// The system's notification permission: the current setting and the request for permission. Answers
/// arrive on the centre's own queue, never on the caller's thread.
class NotificationCenter
{
public:
    using SettingsCompletion = std::function<void(int authorizationStatus)>;
    using AuthorizationCompletion = std::function<void(bool granted, OptionalError error)>;

    virtual ~NotificationCenter() = default;

    virtual void getNotificationSettings(SettingsCompletion completion) = 0;
    virtual void requestAuthorizationWithOptions(int options, AuthorizationCompletion completion) = 0;
    /// The user's own switch of the app's notifications, where the system has no settings page for the
    /// app: on allows them, off denies them, and later requests are answered from it. In order with the
    /// requests. By default it changes nothing: a system with such a page keeps the choice there.
    virtual void setEnabledInSettings(bool enabled);

    /// Safe from any thread; the centre keeps the delegate without owning it.
    void setDelegate(std::weak_ptr<NotificationCenterDelegate> delegate);
    std::shared_ptr<NotificationCenterDelegate> delegate() const;

    /// The centre the app uses: the stored-choice one unless another was installed.
    static NotificationCenter &shared();
    static std::shared_ptr<NotificationCenter> sharedPointer();
    static std::shared_ptr<NotificationCenter> install(std::shared_ptr<NotificationCenter> center);

private:
    mutable std::mutex m_mutex;
    std::weak_ptr<NotificationCenterDelegate> m_delegate;
};

} // namespace velmorant::platform
