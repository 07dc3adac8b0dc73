/*
 * Supplies fixed deployment values built from compiled-in constants, plus two run-time settings
 * read from environment variables.
 */
#include "deployment_settings.h"

#include "core/utils/deployment.h"

namespace velmorant::DeploymentSettings {

namespace {
std::optional<QString> environmentValue(const char *name)
{
    // Surrounding whitespace is dropped, and a variable that is blank after trimming counts as
    // absent, the same as an unset one. The look-up address then falls back to its built-in value,
    // and the locale gives none.
    const QString value = qEnvironmentVariable(name).trimmed();
    if (value.isEmpty())
        return std::nullopt;
    return value;
}
} // namespace

QString publishMediaUrlPhoto()
{
    // Each page address is the maker website base followed by a fixed path piece; no separator is
    // added here.
    return deployment::MakerWebsiteBaseUrl + QStringLiteral("vm-photo");
}

QString publishMediaUrlVideo()
{
    return deployment::MakerWebsiteBaseUrl + QStringLiteral("vm-video");
}

QString shareAppURL()
{
    return deployment::MakerWebsiteBaseUrl + QStringLiteral("velmorant");
}

QString supportEmail()
{
    return QStringLiteral("support@kelvor.com");
}

QString twitterFanPageID()
{
    return QStringLiteral("1021664297302855680");
}

QString profileDefaultPictureUrl()
{
    return QStringLiteral("https://abs.twimg.com/sticky/default_profile_images/default_profile.png");
}

QUrl appStoreLookupAddress()
{
    return QUrl(environmentValue("VELMORANT_APP_STORE_LOOKUP_URL")
                    .value_or(QStringLiteral("https://itunes.apple.com")));
}

std::optional<QString> appStoreLocaleIdentifier()
{
    return environmentValue("VELMORANT_APP_STORE_LOCALE");
}

} // namespace velmorant::DeploymentSettings
