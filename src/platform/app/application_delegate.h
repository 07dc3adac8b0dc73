#pragma once

#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <memory>

class QWidget;

namespace velmorant::platform {

class Application;

/// A home-screen quick action. On the desktop these are the actions of the app's .desktop file, passed
/// to the app on its command line.
struct ShortcutItem
{
    QString type;
    QString localizedTitle;
    QVariantMap userInfo;

    friend bool operator==(const ShortcutItem &, const ShortcutItem &) = default;
};

/// What the app reports when it has handled a push notification in the background.
enum class BackgroundFetchResult { newData = 0, noData = 1, failed = 2 };

/// Launch-option key of the URL the app was started with.
inline const QString LaunchOptionsUrlKey = QStringLiteral("UIApplicationLaunchOptionsURLKey");
/// Launch-option key of the quick action the app was started with (its type).
inline const QString LaunchOptionsShortcutItemKey
    = QStringLiteral("UIApplicationLaunchOptionsShortcutItemKey");

/// The receiver of the application's lifecycle events. Every operation is called on the main thread and
/// has a default that does what an app without that operation gets.
class ApplicationDelegate
{
public:
    virtual ~ApplicationDelegate() = default;

    virtual bool applicationDidFinishLaunchingWithOptions(Application &application,
                                                          const QVariantMap &launchOptions);
    /// A URL opened by the system; the answer says whether the app handled it.
    virtual bool applicationOpenURLOptions(Application &application, const QUrl &url,
                                           const QVariantMap &options);
    virtual void applicationWillEnterForeground(Application &application);
    virtual void applicationDidBecomeActive(Application &application);
    virtual void applicationDidEnterBackground(Application &application);
    virtual void applicationWillTerminate(Application &application);
    /// A push notification; the completion handler must be called once.
    virtual void applicationDidReceiveRemoteNotificationFetchCompletionHandler(
        Application &application, const QVariantMap &userInfo,
        std::function<void(BackgroundFetchResult)> completionHandler);
    /// A quick action chosen by the user; the completion handler must be called once.
    virtual void
    applicationPerformActionForShortcutItemCompletionHandler(Application &application,
                                                             const ShortcutItem &shortcutItem,
                                                             std::function<void(bool)> completionHandler);

    /// The main window, set by the application before launching finishes.
    virtual std::shared_ptr<QWidget> window() const { return {}; }
    virtual void setWindow(std::shared_ptr<QWidget> window) { (void)window; }
};

} // namespace velmorant::platform
