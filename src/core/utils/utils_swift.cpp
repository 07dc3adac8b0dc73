/*
 * Forwards persistent storage, localisation and app identity calls to Utils, and builds the store
 * page URL and the maker's legal page URLs itself. Every method defined here is static, and the
 * instance from shared() holds no state of its own.
 */
#include "utils_swift.h"

#include "current_app_store_id.h"
#include "deployment.h"
#include "utils.h"

namespace velmorant {

namespace {
// Joins the site base, the name with a trailing hyphen when there is one, and the page key. For
// example, name "kids" with page "tos" gives base + "kids-tos", and an empty name gives base +
// "tos". No separator is put after the base.
QUrl makerPage(const QString &name, const QString &page)
{
    QString address = deployment::MakerWebsiteBaseUrl;
    if (!name.isEmpty())
        address += name + QLatin1Char('-');
    return QUrl(address + page);
}
} // namespace

UtilsSwift &UtilsSwift::shared()
{
    static UtilsSwift instance;
    return instance;
}

void UtilsSwift::setPersistentVariable(const QString &key, const std::optional<QVariant> &value)
{
    // An empty optional becomes an invalid QVariant, which Utils::setPersistentVariable treats as
    // removing the key.
    Utils::setPersistentVariable(key, value.value_or(QVariant()));
}

std::optional<QString> UtilsSwift::getLocalizedStringOfDefaultLanguage(const QString &key)
{
    return Utils::getLocalizedStringOfDefaultLanguage(key);
}

std::optional<QString>
UtilsSwift::getLocalizedStringWithFallbackToDefaultLanguageAndMultipleKeys(const QStringList &keys)
{
    return Utils::getLocalizedStringWithFallbackToDefaultLanguageAndMultipleKeys(keys);
}

QString UtilsSwift::appVersion()
{
    return Utils::appVersion();
}

std::optional<QString> UtilsSwift::appInternalId()
{
    return Utils::appInternalId();
}

QUrl UtilsSwift::appStorePageURL()
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(deployment::AppStoreHost);
    // The store id is appended straight after "/app/id", with nothing between them.
    url.setPath(QStringLiteral("/app/id") + CurrentAppStoreId::value());
    return url;
}

QUrl UtilsSwift::termsOfServiceURL(const QString &name)
{
    return makerPage(name, QStringLiteral("tos"));
}

QUrl UtilsSwift::privacyPolicyURL(const QString &name)
{
    return makerPage(name, QStringLiteral("pp"));
}

} // namespace velmorant
