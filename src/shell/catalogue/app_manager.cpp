/*
 * Builds App objects from catalogue rows on demand and caches them by id under a mutex, so every
 * caller gets the same shared object for an id. makeApp copies the row's fields and fills in the
 * app's texts through getLocalizedString. That method splits the app's name into name and version
 * and hands them to getLocalizedStringWithType, the static layered lookup that features use as
 * well. Apps are built outside the lock.
 */
#include "app_manager.h"

#include "app_catalogue.h"
#include "core/utils/utils.h"
#include "core/utils/utils_swift.h"
#include "platform/foundation/bundle_info.h"

#include <algorithm>

namespace velmorant {

namespace {
const QString kLegalPageName = QStringLiteral("doviridadi");
} // namespace

AppManager::AppManager(QString currentAppId)
    : m_currentAppId(std::move(currentAppId))
{
}

AppManager &AppManager::shared()
{
    // Built once on first use, from the bundle's "AppID" value; that id stays fixed for the life
    // of the process.
    static AppManager instance(platform::BundleInfo::value(QStringLiteral("AppID")).toString());
    return instance;
}

std::shared_ptr<App> AppManager::currentApp()
{
    return getAppById(m_currentAppId);
}

QList<std::shared_ptr<App>> AppManager::apps() const
{
    std::lock_guard lock(m_mutex);
    return m_apps.values();
}

std::shared_ptr<App> AppManager::getAppById(const QString &appId)
{
    {
        std::lock_guard lock(m_mutex);
        // Fast path: an app already built comes back without building again.
        if (auto found = m_apps.value(appId))
            return found;
    }
    // Building happens outside the lock, so a slow text lookup never blocks other callers; an id
    // with no catalogue row gives null and is not cached.
    std::shared_ptr<App> app = makeApp(appId);
    if (!app)
        return nullptr;
    std::lock_guard lock(m_mutex);
    // Another thread may have built the same app meanwhile: the first one kept is the one everyone sees.
    auto position = m_apps.constFind(appId);
    if (position != m_apps.constEnd())
        return *position;
    m_apps.insert(appId, app);
    return app;
}

std::shared_ptr<App> AppManager::makeApp(const QString &appId) const
{
    const AppCatalogueRow *row = AppCatalogue::row(appId);
    if (!row)
        return nullptr;
    auto app = std::make_shared<App>(row->appId, row->groupId, row->platform, row->localUrls,
                                     row->isProVersion, row->isFree);
    app->m_features = row->features;
    // A row without its own main features shows all its features as main.
    app->m_mainFeatures = row->mainFeatures.value_or(row->features);
    // Name and ShortName replace whatever App's constructor set only when a text is found; the
    // other texts are stored even when absent.
    if (auto text = getLocalizedString(QStringLiteral("Name"), *app))
        app->m_localizedName = *text;
    if (auto text = getLocalizedString(QStringLiteral("ShortName"), *app))
        app->m_shortName = *text;
    app->m_appStoreName = getLocalizedString(QStringLiteral("AppStoreName"), *app);
    app->m_appTagline = getLocalizedString(QStringLiteral("Tagline"), *app);
    app->m_appTitle = getLocalizedString(QStringLiteral("Title"), *app);
    app->m_appDescription = getLocalizedString(QStringLiteral("Description"), *app);
    app->m_tabBarItemTitle = getLocalizedString(QStringLiteral("MenuName"), *app);
    return app;
}

QList<std::shared_ptr<App>> AppManager::getAppsWithGroupId(const QString &groupId, Platform platform)
{
    QList<std::shared_ptr<App>> apps;
    for (const AppCatalogueRow &row : AppCatalogue::rows()) {
        // A row is skipped when its group differs, or when a platform was asked for and the row is
        // on another one; Platform::none takes every platform.
        if (row.groupId != groupId || (platform != Platform::none && row.platform != platform))
            continue;
        if (auto app = getAppById(row.appId))
            apps.append(app);
    }
    // The stable sort orders by the platform's integer value while keeping catalogue order among
    // apps of the same platform.
    std::stable_sort(apps.begin(), apps.end(), [](const auto &a, const auto &b) {
        return static_cast<int>(a->platform()) < static_cast<int>(b->platform());
    });
    return apps;
}

std::optional<QString> AppManager::getLocalizedStringWithType(const QString &type, const QString &name,
                                                              const std::optional<QString> &version,
                                                              Platform platform, const QString &key)
{
    const QString platformName = platformDisplayName(platform);
    const auto joined = [](const QStringList &parts) {
        return parts.join(u'.');
    };
    QStringList keys;
    // An empty version counts as none, so it adds no keys. Example: AppFeature "Followers", key
    // "Name", no version, gives "AppFeature.Followers.<platform>.Name", then
    // "AppFeature.Followers.Name", then "AppFeature.Default.Name".
    if (version && !version->isEmpty()) {
        keys << joined({type, name, *version, platformName, key});
        keys << joined({type, name, *version, key});
    }
    keys << joined({type, name, platformName, key});
    keys << joined({type, name, key});
    keys << joined({type, QStringLiteral("Default"), key});
    return Utils::getLocalizedStringWithFallbackToDefaultLanguageAndMultipleKeys(keys);
}

std::optional<QString> AppManager::getLocalizedString(const QString &key, const App &app)
{
    // Splitting "Name 2" gives the name "Name" and the version "2"; words after the second are
    // ignored, and a name without a blank has no version.
    const QStringList parts = app.name().split(u' ');
    const QString name = parts.first();
    const std::optional<QString> version
        = parts.size() > 1 ? std::optional<QString>(parts.at(1)) : std::nullopt;
    return getLocalizedStringWithType(QStringLiteral("App"), name, version, app.platform(), key);
}

QString AppManager::appTermsOfServiceURLString()
{
    return UtilsSwift::termsOfServiceURL(kLegalPageName).toString();
}

QString AppManager::appPrivacyPolicyURLString()
{
    return UtilsSwift::privacyPolicyURL(kLegalPageName).toString();
}

} // namespace velmorant
