#pragma once

#include "app_user_manager.h"
#include "core/support/email_helper.h"

namespace velmorant {

/// The newer classes' side of the app user: the same user as AppUserManager, and the support request.
/// Main thread only.
class AppUserManagerSwift
{
public:
    static AppUserManagerSwift &shared();

    std::shared_ptr<AppUser> loggedInUser() { return AppUserManager::sharedInstance().loggedInUser(); }

    /// Stores a support request for the signed-in user, then opens the support mail with the request's key
    /// in its subject. The mail opens once the write has completed, whatever its result (without the key
    /// after a failure); the database always completes, at the latest at its transfer time-out. Without a
    /// signed-in user the mail opens at once, without a record. `outcome` tells whether a mail program took
    /// the mail (EmailHelper::sendEmail).
    void sendEmailToSupport(platform::UrlOpener::Outcome outcome = {});

    /// What the subject names, read now.
    static SupportEmailContext supportEmailContext();

private:
    AppUserManagerSwift() = default;
};

} // namespace velmorant
