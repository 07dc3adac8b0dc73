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

/// The desktop's question: an alert with "Don't Allow" and "Allow" in a layer above the app's window, which
/// cannot be left without a choice. An app that ends while it shows has not answered: it asks again next time.
class NotificationPermissionDialog final : public NotificationPermissionAsker
{
public:
    void askForPermission(Answer answer) override;
};

} // namespace velmorant::platform
