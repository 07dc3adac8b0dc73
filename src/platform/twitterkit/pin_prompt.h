#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

namespace velmorant::platform {

/// The sign-in's part in the app's window: it asks the user for the PIN that the authorization page shows
/// when the browser cannot come back to the app by itself, and shows the wait for the browser, so that the
/// user knows what the sign-in waits for and where to open the page when no browser did. Main thread only.
class PinPrompt
{
public:
    using Answer = std::function<void(std::optional<QString> pin)>;

    virtual ~PinPrompt() = default;
    /// Shows the prompt; `answer` gets the PIN, or none when the user cancels. It is called at most once.
    virtual void requestPin(const QUrl &authorizeUrl, Answer answer) = 0;
    /// The sign-in page is being handed to the browser through `address` (which leads to it and carries no
    /// token); the sign-in waits for the browser to come back until it ends. Whether a browser opened it
    /// follows. Nothing by default.
    virtual void awaitBrowser(const QUrl &address) { (void)address; }
    /// A browser took the sign-in page (or is still being started with it). Nothing by default.
    virtual void browserOpened(const QUrl &address) { (void)address; }
    /// No program opened the sign-in page: the user can open `address` by hand while the sign-in waits. It
    /// may come after browserOpened, when the browser's start failed late. Nothing by default.
    virtual void browserDidNotOpen(const QUrl &address) { (void)address; }
    /// Closes what is still shown (the PIN prompt, the wait), without answering: the sign-in ended.
    virtual void dismiss() = 0;
};

} // namespace velmorant::platform
