#pragma once

#include "app_feature.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <mutex>
#include <optional>

namespace velmorant {

/// One app of the maker's catalogue with its texts, images and links. Every caller sees the same object
/// for an id (AppManager keeps them); only the scheme found by the last installed test changes after it is
/// made. Reading is safe from any thread.
class App
{
public:
    App(QString appId, QString groupId, Platform platform, const QStringList &localUrls, bool isProVersion,
        bool isFree);
    App(const App &) = delete;
    App &operator=(const App &) = delete;

    const QString &appId() const { return m_appId; }
    const QString &groupId() const { return m_groupId; }
    Platform platform() const { return m_platform; }
    /// The group id, followed by " Pro" for the Pro edition.
    const QString &name() const { return m_name; }
    /// The text "Name", else `name`.
    const QString &localizedName() const { return m_localizedName; }
    /// The text "ShortName", else `name`.
    const QString &shortName() const { return m_shortName; }
    const std::optional<QString> &appStoreName() const { return m_appStoreName; }
    const std::optional<QString> &appTagline() const { return m_appTagline; }
    const std::optional<QString> &appTitle() const { return m_appTitle; }
    const std::optional<QString> &appDescription() const { return m_appDescription; }
    const std::optional<QString> &tabBarItemTitle() const { return m_tabBarItemTitle; }
    /// The app's App Store page, tagged with the running app's campaign.
    const QString &appStoreUrlString() const { return m_appStoreUrlString; }
    bool isProVersion() const { return m_isProVersion; }
    bool isFree() const { return m_isFree; }
    const QList<AppFeature> &features() const { return m_features; }
    const QList<AppFeature> &mainFeatures() const { return m_mainFeatures; }
    /// The schemes that open an installed copy, preferred first, without repeats.
    const QStringList &localUrls() const { return m_localUrls; }
    /// The scheme found openable by the last installed test; none before.
    std::optional<QString> currentLocalUrl() const;

    /// The folder of the app's assets: the group id, then for an app with a platform "App-<platform>",
    /// with "-Pro" for the Pro edition.
    QString resourcePath() const;
    std::optional<platform::Image> icon() const;
    /// The icon drawn for that screen scale. The screen belongs to the main thread: work beside it takes the
    /// scale there before it hands the drawing over.
    std::optional<platform::Image> icon(qreal scale) const;
    std::optional<platform::Image> tabBarIcon() const;
    std::optional<platform::Image> image() const;
    std::optional<QColor> color() const;
    /// The remote parameter "app_<id>_downloads" as a whole number, when the configuration has one.
    std::optional<quint64> downloadCount() const;

    /// Whether one of the app's schemes can be opened here; the first that can becomes currentLocalUrl.
    /// The question goes to the main thread; from another thread this waits for its answer.
    bool isInstalled();
    /// Opens the installed app, at the feature when the app offers it; false when it is not installed.
    bool open(std::optional<AppFeature> feature = std::nullopt);
    /// Opens the app's App Store page, with "-<source>" added to its campaign when a source is given; when no
    /// program opens it, an alert in the window gives its address.
    void downloadFromTheAppStoreWithSource(const std::optional<QString> &source = std::nullopt);

private:
    friend class AppManager;

    const QString m_appId;
    const QString m_groupId;
    const Platform m_platform;
    const bool m_isProVersion;
    const bool m_isFree;
    QString m_name;
    QString m_localizedName;
    QString m_shortName;
    std::optional<QString> m_appStoreName;
    std::optional<QString> m_appTagline;
    std::optional<QString> m_appTitle;
    std::optional<QString> m_appDescription;
    std::optional<QString> m_tabBarItemTitle;
    QString m_appStoreUrlString;
    QList<AppFeature> m_features;
    QList<AppFeature> m_mainFeatures;
    QStringList m_localUrls;

    mutable std::mutex m_mutex;
    std::optional<QString> m_currentLocalUrl;
};

} // namespace velmorant
