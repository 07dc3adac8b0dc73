#pragma once

#include "platform/foundation/error.h"
#include "platform/foundation/url_opener.h"

#include <QSet>
#include <QString>
#include <functional>

namespace velmorant {

/// What the launch, the tab bar and the settings ask of the app user's side (the backend user, consent,
/// the login pop-up, the support mail). The app connects the app-user manager at start-up; a slot left
/// empty behaves as a signed-out user with nothing to load, accept or send.
struct AppUserAccess
{
    using Completion = std::function<void()>;
    using ErrorCompletion = std::function<void(platform::OptionalError error)>;

    /// Whether there is a session with the current app's platform.
    std::function<bool()> isUserLoggedInToCurrentPlatform;
    /// Loads the user record when the backend has a signed-in user; an error of the time-out kind when the
    /// database did not answer in time.
    std::function<void(ErrorCompletion completion)> loadCurrentUser;
    /// The consent step: the dialog when consent is due; the completion when the launch may go on.
    std::function<void(Completion completion)> showConsent;
    /// Signs the app out of the account's platform before a reset.
    std::function<void(Completion completion)> deauthorizeApp;
    /// The mail to support; the given outcome tells whether a mail program took it.
    std::function<void(platform::UrlOpener::Outcome outcome)> sendEmailToSupport;
    /// The login pop-up for a platform and the permissions it needs.
    std::function<void(int platform, const QSet<QString> &permissions, ErrorCompletion completion)> showLogin;

    static AppUserAccess &shared();
    /// Installs the slots; returns the previous ones (tests put them back).
    static AppUserAccess install(AppUserAccess access);

    // The slots, each with its default when empty.
    static bool userLoggedInToCurrentPlatform();
    static void loadUser(ErrorCompletion completion);
    static void consent(Completion completion);
    static void deauthorize(Completion completion);
};

} // namespace velmorant
