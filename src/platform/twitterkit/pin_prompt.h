#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

namespace velmorant::platform {

/// Asks the user for the PIN that the authorization page shows when the browser cannot come back to the
/// app by itself. Main thread only.
class PinPrompt
{
public:
    using Answer = std::function<void(std::optional<QString> pin)>;

    virtual ~PinPrompt() = default;
    /// Shows the prompt; `answer` gets the PIN, or none when the user cancels. It is called at most once.
    virtual void requestPin(const QUrl &authorizeUrl, Answer answer) = 0;
    /// Closes a prompt that is still open, without answering: the sign-in ended another way.
    virtual void dismiss() = 0;
};

} // namespace velmorant::platform
