/*
 * Keeps the sign-out state behind revoked-login alerts and builds the parameters of an error
 * event. `beginSignOut` raises a shared pending flag that refuses further sign-outs, and
 * `finishSignOut` lowers it and swaps the main window's root for an initial screen. The two are
 * meant to be called in that order, on the main thread.
 */
#include "revoked_login.h"

#include "modal_view_controller.h"
#include "platform/qtuikit/trace.h"
#include "platform/qtuikit/ui_storyboard.h"
#include "platform/qtuikit/ui_window.h"
#include "popup_presenter.h"
#include "social/twitter/twitter_manager.h"
#include "ui_kit/hooks/shell_hooks.h"

namespace velmorant::error_alert {

namespace {
// One flag for the whole process, built on first use; every function here reads or writes it.
bool &pending()
{
    static bool value = false;
    return value;
}

// When the root has no storyboard of its own, the storyboard of its first child stands in for it.
std::shared_ptr<uik::UIStoryboard> storyboardOfRoot(const std::shared_ptr<uik::UIViewController> &root)
{
    if (!root)
        return nullptr;
    if (auto storyboard = root->storyboard())
        return storyboard;
    if (!root->children().empty())
        return root->children().front()->storyboard();
    return nullptr;
}
} // namespace

QVariantMap errorEventParameters(const platform::Error &error, const std::optional<QString> &source)
{
    return {
        {QStringLiteral("Code"), error.code},
        {QStringLiteral("Description"), error.localizedDescription()},
        {QStringLiteral("Failure reason"), error.failureReason()},
        {QStringLiteral("Source"), source.value_or(QString())},
    };
}

bool isRevokedLogin(const platform::Error &error)
{
    return error.code == 89 || error.code == 401;
}

bool beginSignOut()
{
    if (pending())
        return false;
    pending() = true;
    uik::trace(QStringLiteral("signOut"), QStringLiteral("begin"));
    if (const auto &signOut = ShellHooks::shared().authSignOut)
        signOut->signOut();
    else // the shell has not installed its hook yet: the Twitter session still has to go
        TwitterManager::logout();
    // The dialogs go with the root that is about to be replaced.
    ModalViewControllerManager::sharedInstance().setControllers({});
    return true;
}

void finishSignOut()
{
    // The flag drops before the window check, so a sign-out can begin again even when no main
    // window exists.
    pending() = false;
    uik::UIWindow *window = appMainWindow();
    if (!window)
        return;
    std::shared_ptr<uik::UIViewController> initial;
    if (const auto &initialScene = ShellHooks::shared().initialScene) {
        initial = initialScene();
    } else {
        auto storyboard = storyboardOfRoot(window->rootViewController());
        // With no storyboard found on the current root, the one named "MainStoryboard" is used.
        if (!storyboard)
            storyboard = uik::UIStoryboard::named(QStringLiteral("MainStoryboard"));
        initial = storyboard->instantiateInitial();
    }
    // A null initial screen leaves the current root in place.
    if (initial)
        window->setRootViewController(initial);
}

bool isSignOutPending()
{
    return pending();
}

void resetSignOutForTesting()
{
    pending() = false;
}

} // namespace velmorant::error_alert
