#pragma once

#include <QString>
#include <functional>

namespace velmorant {

/// What the dialogs ask of the app shell, which sits above the screen kit: the shell installs these at
/// start-up; tests install fakes. A slot left empty falls back as its comment says.
struct DialogShellHooks
{
    /// Signs the user out of Twitter after an alert for a revoked login. Empty: the Twitter client's logout.
    std::function<void()> signOut;
    /// Opens the settings pop-up from a pop-up's navigation bar, with the event name to log for the button
    /// and the handler to run when settings closes. Empty: the button does nothing.
    std::function<void(const QString &eventName, std::function<void()> dismissionHandler)> openSettings;

    static const DialogShellHooks &installed();
    /// Replaces the installed hooks; returns the previous ones.
    static DialogShellHooks install(DialogShellHooks hooks);
};

} // namespace velmorant
