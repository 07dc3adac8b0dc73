#include "revoked_login.h"

#include "dialog_shell_hooks.h"
#include "modal_view_controller.h"
#include "platform/qtuikit/trace.h"
#include "platform/qtuikit/ui_storyboard.h"
#include "platform/qtuikit/ui_window.h"
#include "popup_presenter.h"
#include "social/twitter/twitter_manager.h"

namespace velmorant::error_alert {

namespace {
bool &pending()
{
    static bool value = false;
    return value;
}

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
    if (const auto &signOut = DialogShellHooks::installed().signOut)
        signOut();
    else
        TwitterManager::logout();
    // The dialogs go with the root that is about to be replaced.
    ModalViewControllerManager::sharedInstance().setControllers({});
    return true;
}

void finishSignOut()
{
    pending() = false;
    uik::UIWindow *window = appMainWindow();
    if (!window)
        return;
    auto storyboard = storyboardOfRoot(window->rootViewController());
    if (!storyboard)
        storyboard = uik::UIStoryboard::named(QStringLiteral("MainStoryboard"));
    if (auto initial = storyboard->instantiateInitial())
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
