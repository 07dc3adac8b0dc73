#pragma once

#include "app_receivers.h"
#include "platform/app/application_delegate.h"
#include "platform/app/notification_center.h"

#include <functional>
#include <memory>

namespace velmorant {

/// The application's delegate: turns each lifecycle event into calls of the receivers, always in the same
/// order, and keeps the main window. It holds no logic of its own. A receiver that is not connected is
/// skipped (an opened URL then counts as not claimed by it).
class AppDelegate final : public platform::ApplicationDelegate, public platform::NotificationCenterDelegate
{
public:
    struct Receivers
    {
        /// Configures the hosted backend's services, before anything else at launch.
        std::function<void()> configureBackend;
        std::shared_ptr<TwitterLifecycleReceiver> twitter;
        std::shared_ptr<StatisticsLifecycleReceiver> statistics;
        std::shared_ptr<AppearanceReceiver> appearance;
        std::shared_ptr<DeepLinkReceiver> deepLinks;
        std::shared_ptr<ScreenTrackerReceiver> screenTracker;
        std::shared_ptr<AppLifeReceiver> appLife;

        /// The core's own receivers: the backend's default configuration, the statistics and the app-life
        /// manager. The others come from the layers above.
        static Receivers coreDefaults();
    };

    explicit AppDelegate(Receivers receivers);

    bool applicationDidFinishLaunchingWithOptions(platform::Application &application,
                                                  const QVariantMap &launchOptions) override;
    bool applicationOpenURLOptions(platform::Application &application, const QUrl &url,
                                   const QVariantMap &options) override;
    void applicationWillEnterForeground(platform::Application &application) override;
    void applicationDidBecomeActive(platform::Application &application) override;
    void applicationDidEnterBackground(platform::Application &application) override;
    void applicationWillTerminate(platform::Application &application) override;
    void applicationDidReceiveRemoteNotificationFetchCompletionHandler(
        platform::Application &application, const QVariantMap &userInfo,
        std::function<void(platform::BackgroundFetchResult)> completionHandler) override;
    void applicationPerformActionForShortcutItemCompletionHandler(
        platform::Application &application, const platform::ShortcutItem &shortcutItem,
        std::function<void(bool)> completionHandler) override;

    std::shared_ptr<QWidget> window() const override { return m_window; }
    void setWindow(std::shared_ptr<QWidget> window) override { m_window = std::move(window); }

private:
    Receivers m_receivers;
    std::shared_ptr<QWidget> m_window;
};

} // namespace velmorant
