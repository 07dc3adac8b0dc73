/*
 * Reads the app's identity from the bundle information and the user defaults and builds the store
 * links from it. Both store links take their path from appId; the tracked link adds a provider
 * token and a campaign built from appInternalId.
 */
#include "deployment.h"
#include "platform/foundation/bundle_info.h"
#include "platform/settings/user_defaults.h"
#include "utils.h"

#include <QUrlQuery>

namespace velmorant {

using platform::BundleInfo;

QString Utils::appId()
{
    return BundleInfo::value(QStringLiteral("AppID")).toString();
}

QString Utils::appVersion()
{
    return BundleInfo::shortVersion();
}

std::optional<QString> Utils::appLatestVersion()
{
    const QVariant value = platform::UserDefaults::standard().value(QStringLiteral("appLatestVersion"));
    // A missing key and a stored null both give nullopt.
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

std::optional<QString> Utils::appInternalId()
{
    const QString identifier = BundleInfo::bundleIdentifier();
    if (identifier.isEmpty())
        return std::nullopt;
    // Keeps only the text after the last dot, so "a.b.c" gives "c"; an identifier without dots
    // comes back whole.
    return identifier.section(QLatin1Char('.'), -1);
}

QUrl Utils::appStoreUrl()
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(deployment::AppStoreHost);
    // With an empty AppID the path is just "/app/id", with no number.
    url.setPath(QStringLiteral("/app/id") + appId());
    return url;
}

QUrl Utils::appStoreTrackedUrl()
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(deployment::AppStoreHost);
    url.setPath(QStringLiteral("/app/apple-store/id") + appId());
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("pt"), deployment::AppStoreProviderToken);
    // Without a bundle identifier the campaign is just "app-".
    query.addQueryItem(QStringLiteral("ct"), QStringLiteral("app-") + appInternalId().value_or(QString()));
    url.setQuery(query);
    return url;
}

QByteArray Utils::URLQueryPartAllowedCharacterSet()
{
    // The characters a URL query may hold (unreserved, sub-delimiters, ":", "@", "/", "?"), less those that
    // would split one value into several: "&", "+", "=" and "?".
    return QByteArrayLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~!$'()*,;:@/");
}

qint64 Utils::FacebookFanPageId()
{
    // A missing or non-numeric value gives 0.
    return BundleInfo::value(QStringLiteral("FacebookFanPageID")).toLongLong();
}

QString Utils::FacebookFanPageName()
{
    return BundleInfo::value(QStringLiteral("FacebookFanPageName")).toString();
}

} // namespace velmorant
