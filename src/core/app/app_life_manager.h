#pragma once

#include "app_receivers.h"
#include "core/config/remote_configuration.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>

namespace velmorant {

/// What the app does around its life cycle that is not a screen: the start-up routine the launch screen
/// runs first, the recorded notification permission and its request, the reaction to pushes and quick
/// actions, the report of the maker's apps installed here, and the reset that erases what the app stored
/// and ends the process.
class AppLifeManager final : public AppLifeReceiver, public std::enable_shared_from_this<AppLifeManager>
{
public:
    using StartCompletion = std::function<void(platform::OptionalError)>;

    /// The parts of the app the manager reaches; a part that is null is not connected and is skipped
    /// (the store excepted: without one, start-up fails).
    struct Dependencies
    {
        /// The remote configuration; the shared one when null.
        std::shared_ptr<RemoteConfiguration> configuration;
        std::shared_ptr<StoreStack> store;
        std::shared_ptr<AppCatalogueProbe> catalogue;
        std::shared_ptr<DeepLinkReceiver> deepLinks;
        std::shared_ptr<AppUserSession> appUser;
        std::shared_ptr<CachedContent> caches;
    };

    /// User-defaults key of the recorded notification permission.
    static inline const QString notificationAuthStatusKey = QStringLiteral("notificationAuthStatus");
    /// User-defaults key left by earlier versions: whether the user registered for notifications.
    static inline const QString userRegisteredForNotificationsKey
        = QStringLiteral("userRegisteredForNotifications");

    explicit AppLifeManager(Dependencies dependencies);

    /// The manager of the process; one with no parts connected until the app installs its own.
    static AppLifeManager &shared();
    static std::shared_ptr<AppLifeManager> sharedPointer();
    static std::shared_ptr<AppLifeManager> install(std::shared_ptr<AppLifeManager> manager);

    /// The App Store ids of the maker's apps that the installed-apps report looks for.
    static const QStringList &installedAppsList();

    /// The start-up routine. Leaves the main thread at once and completes on the main thread: with the
    /// error of the store set-up or of the configuration fetch, or with none. Safe to run again after a
    /// failure.
    void startApplication(StartCompletion completion);

    /// The user accepted the consent: the installed-apps report of the shared manager, off the main thread.
    static void statsActivated();
    /// Logs "a_installedApps" with "id<app id>" for each listed app found installed, when there is one.
    void logInstalledApps();

    /// The recorded permission status, 0 when none is recorded.
    int notificationAuthStatus() const;
    /// Records a status that differs from the recorded one and reports the change; 0 records nothing.
    /// Safe from any thread.
    void setNotificationAuthStatus(int status);
    /// "Denied", "Authorized", "Provisional", else "Not determined".
    static QString notificationAuthStatusText(int status);
    /// Asks the notification centre for permission and registers for pushes.
    void requestNotificationAuthorization(bool provisional);
    /// Records the answer to a permission request: provisional (3) for a quiet request, else granted (2) or
    /// denied (1).
    void didRequestNotificationAuthorization(bool granted, const platform::OptionalError &error,
                                             bool provisional);

    /// After at least one successful use, with no permission recorded, asks quietly for permission.
    void applicationDidEnterBackground() override;
    void applicationDidReceiveRemoteNotificationWithUserInfo(const QVariantMap &payload) override;
    /// Logs the quick action and turns the app's own feature actions into the pending deep link.
    void performActionForApplicationShortcut(const platform::ShortcutItem &shortcutItem) override;
    /// The app sets no quick actions of its own.
    void setApplicationShortcutsWithFanCount(int fanCount);

    /// Erases what the app stored (store, documents, application support, caches, quick actions, sign-in
    /// and the backend's folder, user defaults, keychain, website data) and ends the process 2.0 s after
    /// the website data is gone.
    /// Main thread.
    void resetAllData();

private:
    void finishStartup();
    std::shared_ptr<RemoteConfiguration> configuration() const;

    Dependencies m_dependencies;
    // Serialises the read-compare-write of the recorded status: answers come from other threads.
    mutable std::mutex m_statusMutex;
};

} // namespace velmorant
