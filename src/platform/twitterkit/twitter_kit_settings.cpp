/*
 * Reads the kit's settings from the environment on top of the defaults: the two base addresses and
 * the callback port. A variable that is unset or empty keeps the default. One that cannot be used
 * logs a warning and also keeps the default, so the result stays usable.
 */
#include "twitter_kit_settings.h"

#include <QLoggingCategory>

namespace velmorant::platform {

namespace {
Q_LOGGING_CATEGORY(lcSettings, "velmorant.twitterkit.settings")

void readBaseUrl(const char *variable, QUrl &target)
{
    const QString text = qEnvironmentVariable(variable);
    if (text.isEmpty())
        return;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        || url.host().isEmpty()) {
        qCWarning(lcSettings, "%s is not an http(s) address; the default is used.", variable);
        return;
    }
    // The trailing slash is stripped because callers append paths that begin with a slash.
    target = url.adjusted(QUrl::StripTrailingSlash);
}
} // namespace

TwitterKitSettings TwitterKitSettings::fromEnvironment()
{
    TwitterKitSettings settings;
    readBaseUrl("VELMORANT_TWITTER_API_URL", settings.restBaseUrl);
    readBaseUrl("VELMORANT_TWITTER_UPLOAD_URL", settings.uploadBaseUrl);
    const QString port = qEnvironmentVariable("VELMORANT_TWITTER_CALLBACK_PORT");
    if (!port.isEmpty()) {
        bool ok = false;
        const uint value = port.toUInt(&ok);
        // toUInt accepts numbers beyond a port's range, such as 70000, so the bound is checked
        // before the narrowing cast.
        if (ok && value <= 65535)
            settings.callbackPort = quint16(value);
        else
            qCWarning(lcSettings,
                      "VELMORANT_TWITTER_CALLBACK_PORT is not a port number; the default is used.");
    }
    return settings;
}

} // namespace velmorant::platform
