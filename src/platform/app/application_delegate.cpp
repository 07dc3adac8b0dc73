/*
 * Gives each delegate operation the behaviour of an app that does not implement it. Launching
 * succeeds, URLs are not handled, and the state and termination notices do nothing. Each of the
 * two completion handlers, when present, is called once with a negative result: noData or false.
 */
#include "application_delegate.h"

namespace velmorant::platform {

bool ApplicationDelegate::applicationDidFinishLaunchingWithOptions(Application &, const QVariantMap &)
{
    return true;
}

bool ApplicationDelegate::applicationOpenURLOptions(Application &, const QUrl &, const QVariantMap &)
{
    return false;
}

void ApplicationDelegate::applicationWillEnterForeground(Application &)
{
}

void ApplicationDelegate::applicationDidBecomeActive(Application &)
{
}

void ApplicationDelegate::applicationDidEnterBackground(Application &)
{
}

void ApplicationDelegate::applicationWillTerminate(Application &)
{
}

void ApplicationDelegate::applicationDidReceiveRemoteNotificationFetchCompletionHandler(
    Application &, const QVariantMap &, std::function<void(BackgroundFetchResult)> completionHandler)
{
    // An empty handler is skipped rather than called.
    if (completionHandler)
        completionHandler(BackgroundFetchResult::noData);
}

void ApplicationDelegate::applicationPerformActionForShortcutItemCompletionHandler(
    Application &, const ShortcutItem &, std::function<void(bool)> completionHandler)
{
    if (completionHandler)
        completionHandler(false);
}

} // namespace velmorant::platform
