/*
 * Builds and serves one catalogue entry: the constructor fixes its name, its schemes without
 * repeats and its App Store link, and the asset getters read images and a colour from the folder
 * resourcePath builds. isInstalled asks the system on the main thread which scheme it can open and
 * stores the first such one under the mutex. open then builds a URL from that stored scheme plus
 * an optional feature suffix. Opening the installed app or the store page is moved to the main
 * thread when called from elsewhere.
 */
#include "app.h"

#include "app_manager.h"
#include "core/config/app_config_swift.h"
#include "core/utils/deployment.h"
#include "core/utils/utils_swift.h"
#include "platform/app/asset_catalog.h"
#include "platform/qtuikit/ui_screen.h"
#include "platform/dispatch/scheduler.h"
#include "platform/foundation/url_opener.h"
#include "ui_kit/dialogs/page_opening.h"

#include <QUrlQuery>
#include <cmath>
#include <future>

namespace velmorant {

namespace {
// The campaign item is "app-" followed by the running app's internal id, or a bare "app-" without
// one. It is added last, so text appended to the returned string extends the campaign:
// "...ct=app-X" becomes "...ct=app-X-menu".
QString storeLink(const QString &appId)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(deployment::AppStoreHost);
    url.setPath(QStringLiteral("/app/apple-store/id") + appId);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("pt"), deployment::AppStoreProviderToken);
    query.addQueryItem(QStringLiteral("ct"),
                       QStringLiteral("app-") + UtilsSwift::appInternalId().value_or(QString()));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

// Strict parsing plus the scheme check turn a bare word or a malformed link into nothing rather
// than a relative URL.
std::optional<QUrl> strictUrl(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

// The system's URL handling belongs to the main thread.
void openOnMainThread(const QUrl &url)
{
    if (platform::MainQueue::isCurrent())
        platform::UrlOpener::shared().openUrl(url);
    else
        platform::MainQueue::async([url] { platform::UrlOpener::shared().openUrl(url); });
}

// Tests the schemes in list order and returns the first openable one as written. For a Pro row
// that lists its own scheme before the base one, a device with only the base edition yields the
// base scheme. Must run on the main thread, which isInstalled ensures.
std::optional<QString> firstOpenableScheme(const QStringList &localUrls)
{
    for (const QString &text : localUrls) {
        const std::optional<QUrl> url = strictUrl(text);
        if (url && platform::UrlOpener::shared().canOpenUrl(*url))
            return text;
    }
    return std::nullopt;
}
} // namespace

App::App(QString appId, QString groupId, Platform platform, const QStringList &localUrls, bool isProVersion,
         bool isFree)
    : m_appId(std::move(appId))
    , m_groupId(std::move(groupId))
    , m_platform(platform)
    , m_isProVersion(isProVersion)
    , m_isFree(isFree)
    , m_name(m_groupId + (isProVersion ? QStringLiteral(" Pro") : QString()))
    , m_localizedName(m_name)
    , m_shortName(m_name)
    , m_appStoreUrlString(storeLink(m_appId))
{
    // Keeps the first occurrence of each scheme in its original order, which is the preference
    // order firstOpenableScheme relies on.
    for (const QString &url : localUrls) {
        if (!m_localUrls.contains(url))
            m_localUrls.append(url);
    }
}

std::optional<QString> App::currentLocalUrl() const
{
    std::lock_guard lock(m_mutex);
    return m_currentLocalUrl;
}

QString App::resourcePath() const
{
    QString path = m_groupId + u'/';
    // For example, a Pro app of group G gives "G/App-<display name>-Pro/", while Platform::none
    // leaves only "G/".
    if (m_platform != Platform::none) {
        path += QStringLiteral("App-") + platformDisplayName(m_platform);
        if (m_isProVersion)
            path += QStringLiteral("-Pro");
        path += u'/';
    }
    return path;
}

std::optional<platform::Image> App::icon() const
{
    return icon(platform::uik::UIScreen::scale());
}

std::optional<platform::Image> App::icon(qreal scale) const
{
    return platform::AssetCatalog::image(resourcePath() + QStringLiteral("BorderedIcon"), scale);
}

std::optional<platform::Image> App::tabBarIcon() const
{
    return platform::AssetCatalog::image(resourcePath() + QStringLiteral("TabIcon"),
                                         platform::uik::UIScreen::scale());
}

std::optional<platform::Image> App::image() const
{
    return platform::AssetCatalog::image(resourcePath() + QStringLiteral("Image"),
                                         platform::uik::UIScreen::scale());
}

std::optional<QColor> App::color() const
{
    return platform::AssetCatalog::color(resourcePath() + QStringLiteral("MainColor"));
}

std::optional<quint64> App::downloadCount() const
{
    const auto parameter = AppConfigSwift::Parameter::initWithRawValue(QStringLiteral("app_") + m_appId
                                                                       + QStringLiteral("_downloads"));
    if (!parameter)
        return std::nullopt;
    const std::optional<QString> text = AppConfigSwift::shared().remoteParameterValue(*parameter).text();
    // A missing text, a non-numeric text, infinity, NaN or a negative value all give nothing; a
    // fraction is cut, so "1234.7" gives 1234.
    bool isNumber = false;
    const double number = text ? text->toDouble(&isNumber) : 0.0;
    if (!isNumber || !std::isfinite(number) || number < 0)
        return std::nullopt;
    return static_cast<quint64>(number);
}

bool App::isInstalled()
{
    std::optional<QString> scheme;
    if (platform::MainQueue::isCurrent()) {
        scheme = firstOpenableScheme(m_localUrls);
    } else {
        // Off the main thread, the search is posted there and this thread blocks on the future.
        // The task gets its own copy of the scheme list.
        auto answer = std::make_shared<std::promise<std::optional<QString>>>();
        std::future<std::optional<QString>> future = answer->get_future();
        platform::MainQueue::async(
            [answer, urls = m_localUrls] { answer->set_value(firstOpenableScheme(urls)); });
        scheme = future.get();
    }
    // A failed test leaves currentLocalUrl at whatever an earlier success stored.
    if (!scheme)
        return false;
    std::lock_guard lock(m_mutex);
    m_currentLocalUrl = scheme;
    return true;
}

bool App::open(std::optional<AppFeature> feature)
{
    if (!isInstalled())
        return false;
    const std::optional<QString> local = currentLocalUrl();
    if (!local)
        return false;
    QString text = *local;
    // A feature the app does not offer is ignored, and the bare scheme opens the app. Otherwise
    // the feature's raw value is added in lower case. For every feature except removeAdvertisings,
    // the running app's platform name follows when that app is on Instagram or Twitter.
    if (feature && m_features.contains(*feature)) {
        text += feature->rawValue().toLower();
        const Platform current = AppManager::shared().currentApp()->platform();
        if (*feature != AppFeature::removeAdvertisings
            && (current == Platform::instagram || current == Platform::twitter))
            text += platformDisplayName(current);
    }
    const std::optional<QUrl> url = strictUrl(text);
    if (!url)
        return false;
    openOnMainThread(*url);
    return true;
}

void App::downloadFromTheAppStoreWithSource(const std::optional<QString> &source)
{
    QString text = m_appStoreUrlString;
    if (source)
        text += u'-' + *source;
    const std::optional<QUrl> url = strictUrl(text);
    if (!url)
        return;
    // The user asked for the page: when nothing opens it, the window says so.
    if (platform::MainQueue::isCurrent())
        openPageForUser(*url);
    else
        platform::MainQueue::async([url = *url] { openPageForUser(url); });
}

} // namespace velmorant
