#pragma once

#include "platform/app/application.h"
#include "platform/foundation/error.h"

#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <optional>

namespace velmorant {

// The entry points of other parts of the app that the core calls on lifecycle events and during start-up
// and reset. The core cannot see the layers above it, so each of those layers implements its interface
// and the app connects it at start-up; until then the core does without it.

/// The Twitter client's lifecycle entry points.
class TwitterLifecycleReceiver
{
public:
    virtual ~TwitterLifecycleReceiver() = default;
    virtual void applicationDidFinishLaunching() = 0;
    /// True when the URL is the client's own sign-in callback and the client took it.
    virtual bool applicationOpenURLOptions(platform::Application &application, const QUrl &url,
                                           const QVariantMap &options)
        = 0;
    virtual void applicationWillEnterForeground() = 0;
};

/// The usage statistics' lifecycle entry points.
class StatisticsLifecycleReceiver
{
public:
    virtual ~StatisticsLifecycleReceiver() = default;
    virtual void applicationDidFinishLaunchingWithOptions(const QVariantMap &launchOptions) = 0;
    virtual void applicationWillEnterForeground() = 0;
    virtual void applicationDidEnterBackground() = 0;
};

/// The app's global look, set once at launch.
class AppearanceReceiver
{
public:
    virtual ~AppearanceReceiver() = default;
    virtual void applicationDidFinishLaunching() = 0;
};

/// The deep links.
class DeepLinkReceiver
{
public:
    virtual ~DeepLinkReceiver() = default;
    /// An opened URL that no one else claimed; true when it became the pending link.
    virtual bool applicationOpenOptions(platform::Application &application, const QUrl &url,
                                        const QVariantMap &options)
        = 0;
    virtual void applicationDidReceiveRemoteNotification(platform::Application &application,
                                                         const QVariantMap &payload)
        = 0;
    /// A link the app made itself (from a quick action); true when it became the pending link.
    virtual bool setPendingUrl(const QUrl &url) = 0;
};

/// The screen tracker's lifecycle entry points.
class ScreenTrackerReceiver
{
public:
    virtual ~ScreenTrackerReceiver() = default;
    virtual void applicationWillEnterForeground() = 0;
    virtual void applicationDidEnterBackground() = 0;
};

/// The app-life manager's lifecycle entry points.
class AppLifeReceiver
{
public:
    virtual ~AppLifeReceiver() = default;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationDidReceiveRemoteNotificationWithUserInfo(const QVariantMap &payload) = 0;
    virtual void performActionForApplicationShortcut(const platform::ShortcutItem &shortcutItem) = 0;
};

/// The object store of the data model: set up at start-up, closed by the reset.
class StoreStack
{
public:
    virtual ~StoreStack() = default;
    /// Opens (and creates or migrates) the store file; the store error when that fails.
    virtual platform::OptionalError setupStore(const QString &path) = 0;
    virtual void cleanUp() = 0;
};

/// What the installed-apps report needs of the catalogue of the maker's apps. Callable from any thread.
class AppCatalogueProbe
{
public:
    virtual ~AppCatalogueProbe() = default;
    virtual QString currentAppId() = 0;
    /// Whether the app of the catalogue is installed on this device; none when the catalogue lacks the id.
    virtual std::optional<bool> isAppInstalled(const QString &appId) = 0;
};

/// The app's user record and sign-in.
class AppUserSession
{
public:
    virtual ~AppUserSession() = default;
    /// Makes the app-user manager, which starts following the backend's sign-in.
    virtual void prepare() = 0;
    /// Signs the user out of Twitter and of the backend.
    virtual void logout() = 0;
};

/// Downloaded content kept for speed: the URL cache and the image cache.
class CachedContent
{
public:
    virtual ~CachedContent() = default;
    virtual void removeAllCachedResponses() = 0;
    virtual void clearImageMemory() = 0;
    /// Starts emptying the image cache on disk, without waiting for it.
    virtual void clearImageDisk() = 0;
};

} // namespace velmorant
