/*
 * Fans platform lifecycle events out to the optional receivers held in Receivers, skipping any
 * that are null. coreDefaults supplies the backend configuration and two adapters: one to
 * StatisticsHelper's static calls, one to whichever AppLifeManager is installed when each event
 * arrives, so a manager installed after the delegate is built is still reached. Launch runs the
 * backend configuration first, then Twitter, statistics and appearance, and always reports
 * success.
 */
#include "app_delegate.h"

#include "app_life_manager.h"
#include "core/statistics/statistics_helper.h"
#include "platform/backend/backend.h"
#include "platform/dispatch/scheduler.h"

#include <QWidget>

namespace velmorant {

namespace {
// A stateless adapter from the receiver interface to StatisticsHelper's static functions.
class StatisticsHelperReceiver final : public StatisticsLifecycleReceiver
{
public:
    void applicationDidFinishLaunchingWithOptions(const QVariantMap &launchOptions) override
    {
        StatisticsHelper::applicationDidFinishLaunchingWithOptions(launchOptions);
    }
    void applicationWillEnterForeground() override { StatisticsHelper::applicationWillEnterForeground(); }
    void applicationDidEnterBackground() override { StatisticsHelper::applicationDidEnterBackground(); }
};

// Forwards to whichever app-life manager is installed when the event comes.
class SharedAppLifeReceiver final : public AppLifeReceiver
{
public:
    void applicationDidEnterBackground() override
    {
        // The manager is looked up on every call because AppLifeManager::install can swap it
        // later; if none is installed yet, shared() makes one with empty dependencies.
        AppLifeManager::shared().applicationDidEnterBackground();
    }
    void applicationDidReceiveRemoteNotificationWithUserInfo(const QVariantMap &payload) override
    {
        AppLifeManager::shared().applicationDidReceiveRemoteNotificationWithUserInfo(payload);
    }
    void performActionForApplicationShortcut(const platform::ShortcutItem &shortcutItem) override
    {
        AppLifeManager::shared().performActionForApplicationShortcut(shortcutItem);
    }
};
} // namespace

AppDelegate::Receivers AppDelegate::Receivers::coreDefaults()
{
    Receivers receivers;
    receivers.configureBackend = [] {
        platform::Backend::configure();
    };
    receivers.statistics = std::make_shared<StatisticsHelperReceiver>();
    receivers.appLife = std::make_shared<SharedAppLifeReceiver>();
    return receivers;
}

AppDelegate::AppDelegate(Receivers receivers)
    : m_receivers(std::move(receivers))
{
}

bool AppDelegate::applicationDidFinishLaunchingWithOptions(platform::Application &,
                                                           const QVariantMap &launchOptions)
{
    if (m_receivers.configureBackend)
        m_receivers.configureBackend();
    if (m_receivers.twitter)
        m_receivers.twitter->applicationDidFinishLaunching();
    if (m_receivers.statistics)
        m_receivers.statistics->applicationDidFinishLaunchingWithOptions(launchOptions);
    if (m_receivers.appearance)
        m_receivers.appearance->applicationDidFinishLaunching();
    // Success is reported even when no receiver is connected.
    return true;
}

bool AppDelegate::applicationOpenURLOptions(platform::Application &application, const QUrl &url,
                                            const QVariantMap &options)
{
    // Twitter gets the URL first, and one it claims never reaches the deep-link receiver;
    // otherwise the deep-link receiver's answer decides, false when none is connected.
    if (m_receivers.twitter && m_receivers.twitter->applicationOpenURLOptions(application, url, options))
        return true;
    return m_receivers.deepLinks && m_receivers.deepLinks->applicationOpenOptions(application, url, options);
}

void AppDelegate::applicationWillEnterForeground(platform::Application &)
{
    if (m_receivers.statistics)
        m_receivers.statistics->applicationWillEnterForeground();
    if (m_receivers.twitter)
        m_receivers.twitter->applicationWillEnterForeground();
    // The screen tracker hears of it on a later turn, after this event has been handled everywhere else.
    if (auto tracker = m_receivers.screenTracker)
        platform::MainQueue::async([tracker] { tracker->applicationWillEnterForeground(); });
}

void AppDelegate::applicationDidBecomeActive(platform::Application &)
{
}

void AppDelegate::applicationDidEnterBackground(platform::Application &)
{
    // Unlike the foreground case, every receiver here is called synchronously: statistics first,
    // then the app-life manager, which may ask for quiet notification permission, then the screen
    // tracker.
    if (m_receivers.statistics)
        m_receivers.statistics->applicationDidEnterBackground();
    if (m_receivers.appLife)
        m_receivers.appLife->applicationDidEnterBackground();
    if (m_receivers.screenTracker)
        m_receivers.screenTracker->applicationDidEnterBackground();
}

void AppDelegate::applicationWillTerminate(platform::Application &)
{
}

void AppDelegate::applicationDidReceiveRemoteNotificationFetchCompletionHandler(
    platform::Application &application, const QVariantMap &userInfo,
    std::function<void(platform::BackgroundFetchResult)> completionHandler)
{
    if (m_receivers.appLife)
        m_receivers.appLife->applicationDidReceiveRemoteNotificationWithUserInfo(userInfo);
    if (m_receivers.deepLinks)
        m_receivers.deepLinks->applicationDidReceiveRemoteNotification(application, userInfo);
    // The handler is always told there was new data, whatever the receivers did with the payload.
    if (completionHandler)
        completionHandler(platform::BackgroundFetchResult::newData);
}

void AppDelegate::applicationPerformActionForShortcutItemCompletionHandler(
    platform::Application &, const platform::ShortcutItem &shortcutItem,
    std::function<void(bool)> completionHandler)
{
    if (m_receivers.appLife)
        m_receivers.appLife->performActionForApplicationShortcut(shortcutItem);
    // The shortcut is reported as handled even when no app-life receiver is connected or its type
    // is unknown.
    if (completionHandler)
        completionHandler(true);
}

} // namespace velmorant
