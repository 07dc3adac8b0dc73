#pragma once

#include "app.h"

#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <mutex>
#include <optional>

namespace velmorant {

/// The owner of the catalogue of the maker's apps: knows the running app, builds each App once with its
/// texts and keeps it, answers group queries and looks up the texts of apps and features, the most specific
/// key first. Safe from any thread.
class AppManager
{
public:
    /// A manager whose running app is the catalogue's app with that id.
    explicit AppManager(QString currentAppId);

    /// The manager of the process; its running app is the information file's "AppID".
    static AppManager &shared();

    const QString &currentAppId() const { return m_currentAppId; }
    /// The running app; always in the catalogue of a valid build.
    std::shared_ptr<App> currentApp();
    /// The apps built so far.
    QList<std::shared_ptr<App>> apps() const;

    /// The app with the App Store id, the same object on every call; none for an id outside the catalogue.
    std::shared_ptr<App> getAppById(const QString &appId);
    std::shared_ptr<App> appById(const QString &appId) { return getAppById(appId); }
    /// The apps of the product line, on one platform unless the platform is none, in the order none,
    /// Facebook, Instagram, Twitter.
    QList<std::shared_ptr<App>> getAppsWithGroupId(const QString &groupId, Platform platform);

    /// The text of the first of the keys "type.name.version.platform.key", "type.name.version.key" (these
    /// two only with a version), "type.name.platform.key", "type.name.key", "type.Default.key" that has one.
    static std::optional<QString> getLocalizedStringWithType(const QString &type, const QString &name,
                                                             const std::optional<QString> &version,
                                                             Platform platform, const QString &key);
    /// The same lookup without a version.
    static std::optional<QString> localizedAppString(const QString &type, const QString &name,
                                                     Platform platform, const QString &key)
    {
        return getLocalizedStringWithType(type, name, std::nullopt, platform, key);
    }
    /// The app's text for the key: type "App", and the app's name split into name and version at a blank.
    static std::optional<QString> getLocalizedString(const QString &key, const App &app);

    static QString appTermsOfServiceURLString();
    static QString appPrivacyPolicyURLString();

private:
    std::shared_ptr<App> makeApp(const QString &appId) const;

    const QString m_currentAppId;
    mutable std::mutex m_mutex;
    QHash<QString, std::shared_ptr<App>> m_apps;
};

} // namespace velmorant
