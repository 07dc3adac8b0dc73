/*
 * Keeps one process-wide set of app-user slots and calls them through static wrappers. An empty
 * slot falls back to a signed-out user, or to the completion called at once with no error.
 */
#include "app_user_access.h"

namespace velmorant {

AppUserAccess &AppUserAccess::shared()
{
    static AppUserAccess access;
    return access;
}

AppUserAccess AppUserAccess::install(AppUserAccess access)
{
    // Swapping hands the caller the slots that were installed before, so a test can install them
    // again afterwards.
    std::swap(shared(), access);
    return access;
}

bool AppUserAccess::userLoggedInToCurrentPlatform()
{
    const auto &check = shared().isUserLoggedInToCurrentPlatform;
    return check && check();
}

void AppUserAccess::loadUser(ErrorCompletion completion)
{
    if (const auto &load = shared().loadCurrentUser)
        load(std::move(completion));
    else if (completion)
        completion(std::nullopt);
}

void AppUserAccess::consent(Completion completion)
{
    if (const auto &show = shared().showConsent)
        show(std::move(completion));
    else if (completion)
        completion();
}

void AppUserAccess::deauthorize(Completion completion)
{
    if (const auto &run = shared().deauthorizeApp)
        run(std::move(completion));
    else if (completion)
        completion();
}

} // namespace velmorant
