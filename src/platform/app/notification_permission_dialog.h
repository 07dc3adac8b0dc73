#pragma once

#include <functional>

namespace velmorant::platform {

/// Asks the user whether the app may send notifications, as the phone's own permission dialog does.
class NotificationPermissionAsker
{
public:
    using Answer = std::function<void(bool allowed)>;

    virtual ~NotificationPermissionAsker() = default;

    /// Called on the main thread. Shows the question without waiting for it; the answer runs once, on the
    /// main thread, with the user's choice.
    virtual void askForPermission(Answer answer) = 0;
};

/// The desktop's question: a message box over the app's window with "Don't Allow" and "Allow". Closing it
/// any other way counts as "Don't Allow", as the phone's dialog cannot be left without a choice.
class NotificationPermissionDialog final : public NotificationPermissionAsker
{
public:
    void askForPermission(Answer answer) override;
};

} // namespace velmorant::platform
