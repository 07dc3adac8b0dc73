/*
 * Wraps the remote-configuration service for both facades. It registers the in-code defaults on
 * construction, runs the fetch, and after a successful fetch sets the mode flags and config
 * version from fetched values. value() chooses between a registered default and the service's
 * value by the facade's flag, and json() parses that text with a possible fallback to the default.
 * Flags are atomics and the version sits behind the mutex, so reads may come from any thread.
 * Fetches capture shared_from_this(), so an instance must be owned by a shared_ptr first.
 */
#include "remote_configuration.h"

#include "config_event_logger.h"
#include "core/errors/app_error.h"
#include "core/utils/numeric_compare.h"
#include "core/utils/time_limited_runner.h"
#include "platform/foundation/bundle_info.h"
#include "remote_config_defaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace velmorant {

using platform::RemoteConfigService;
using platform::RemoteConfigValue;

namespace {
// Neither key has an in-code default, so every look-up of them reaches the service's value.
const QString kRemoteConfigAppVersion = QStringLiteral("remoteConfigAppVersion");
const QString kConfigVersion = QStringLiteral("configVersion");

std::optional<QJsonValue> parseJSON(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
    // Only a top-level array or object counts. A missing text, a parse error or a scalar document
    // gives nothing.
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    if (document.isArray())
        return QJsonValue(document.array());
    if (document.isObject())
        return QJsonValue(document.object());
    return std::nullopt;
}
} // namespace

RemoteConfiguration::RemoteConfiguration(std::shared_ptr<RemoteConfigService> service, QString appVersion)
    : m_service(std::move(service))
    , m_appVersion(std::move(appVersion))
{
    // Every instance registers the full defaults on its service when it is constructed.
    m_service->setDefaults(remoteConfigDefaultsDictionary());
}

const std::shared_ptr<RemoteConfiguration> &RemoteConfiguration::shared()
{
    static const std::shared_ptr<RemoteConfiguration> instance = std::make_shared<RemoteConfiguration>(
        RemoteConfigService::sharedPointer(), platform::BundleInfo::shortVersion());
    return instance;
}

bool RemoteConfiguration::useDefaultConfig(Facade facade) const
{
    return facade == Facade::older ? m_olderUseDefaultConfig.load() : m_newerUseDefaultConfig.load();
}

std::optional<QString> RemoteConfiguration::configVersion() const
{
    std::lock_guard lock(m_mutex);
    return m_configVersion;
}

std::optional<RemoteConfigValue> RemoteConfiguration::value(Facade facade, const QString &key) const
{
    if (useDefaultConfig(facade)) {
        // The older facade returns the registered default even when there is none, so a key
        // without a default reads as missing. The newer facade falls through to the service
        // instead.
        std::optional<RemoteConfigValue> registered = m_service->defaultValue(key);
        if (registered || facade == Facade::older)
            return registered;
    }
    return m_service->configValue(key);
}

std::optional<QJsonValue> RemoteConfiguration::json(Facade facade, const QString &key) const
{
    const std::optional<RemoteConfigValue> primary = value(facade, key);
    if (auto parsed = parseJSON(primary ? primary->text() : std::nullopt))
        return parsed;
    // In default mode, a registered default that exists was already the primary value, so parsing
    // it again could only repeat the same result.
    if (useDefaultConfig(facade))
        return std::nullopt;
    const std::optional<RemoteConfigValue> registered = m_service->defaultValue(key);
    return parseJSON(registered ? registered->text() : std::nullopt);
}

void RemoteConfiguration::fetchWithTimeout(Completion completion)
{
    // The first fetch ever, judged by the service's last fetch status, gets 15 s; every later
    // fetch gets 5 s.
    const bool firstTime = m_service->lastFetchStatus() == platform::RemoteConfigFetchStatus::noFetchYet;
    const double period = firstTime ? 15.0 : 5.0;
    TimeLimitedRunner::shared().asyncWithTimeout(
        [self = shared_from_this()](TimeLimitedRunner::Completion done) {
            self->fetchAndActivate(std::move(done));
        },
        period,
        [firstTime, period, completion = std::move(completion)](platform::OptionalError error) {
            // A timeout is logged with its period and whether it was the first fetch, then
            // reported to the caller as no error. Any other error, or none, is passed on
            // unchanged.
            if (error && AsyncWithTimeoutError::matches(*error)) {
                ConfigEventLogger::shared()->log(
                    QStringLiteral("e_remoteConfigFetchTimeout"),
                    {{QStringLiteral("First time"), firstTime}, {QStringLiteral("Period"), period}});
                completion(std::nullopt);
                return;
            }
            completion(std::move(error));
        });
}

void RemoteConfiguration::fetchAndActivate(Completion completion)
{
    platform::RemoteConfigSettings settings;
    settings.minimumFetchInterval = 3600.0;
    settings.fetchTimeout = 30.0;
    // The settings are applied before every fetch, replacing whatever settings the service held.
    m_service->setSettings(settings);
    m_service->fetchAndActivate(
        [self = shared_from_this(), completion = std::move(completion)](
            platform::RemoteConfigFetchAndActivateStatus status, platform::OptionalError error) {
            // Success requires both no error and a status other than error. Only then are the
            // fetched values applied, and apply() runs before the caller is told.
            if (!error && status != platform::RemoteConfigFetchAndActivateStatus::error) {
                self->apply();
                completion(std::nullopt);
                return;
            }
            // A throttled request is logged as a handled error plus a request-limit event, and
            // reported as success without calling apply().
            if (error && error->code == platform::RemoteConfigErrorThrottled) {
                auto logger = ConfigEventLogger::shared();
                logger->logError(*error, QStringLiteral("splashScreen"),
                                 QStringLiteral("Remote config request limit"), true);
                logger->log(QStringLiteral("e_remoteConfigRequestLimit"), {});
                completion(std::nullopt);
                return;
            }
            // Every other failure reaches the caller as noInternetConnection, whatever the
            // service's error was.
            completion(makeError(AppErrorKind::noInternetConnection));
        });
}

void RemoteConfiguration::apply()
{
    // The remote version is read as fetched: the default mode must not decide its own input.
    const std::optional<QString> remoteAppVersion = m_service->configValue(kRemoteConfigAppVersion).text();
    // A missing remote version leaves both flags as they were, and an empty one turns default mode
    // off for both. Otherwise both facades enter default mode only when compareNumerically ranks
    // the app version above the fetched one.
    if (remoteAppVersion) {
        const bool useDefaults
            = !remoteAppVersion->isEmpty() && compareNumerically(m_appVersion, *remoteAppVersion) > 0;
        m_olderUseDefaultConfig = useDefaults;
        m_newerUseDefaultConfig = useDefaults;
    }

    std::optional<QString> version;
    const std::optional<RemoteConfigValue> remoteVersion = value(Facade::newer, kConfigVersion);
    if (const std::optional<QString> text = remoteVersion ? remoteVersion->text() : std::nullopt) {
        QString candidate = *text;
        // An escaped \n in the fetched text becomes a real newline before the comparison.
        candidate.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
        // With app version 2.3, if compareNumerically ranks 2.3 above the fetched text, the
        // version is 2.3. Otherwise a fetched 2.3.7 begins with "2.3." and is kept, while a text
        // that does not begin with "2.3." leaves no version.
        if (compareNumerically(m_appVersion, candidate) > 0)
            version = m_appVersion;
        else if (candidate.startsWith(m_appVersion + u'.'))
            version = candidate;
    } else {
        // When there is no fetched text at all, the app version is reported.
        version = m_appVersion;
    }
    {
        std::lock_guard lock(m_mutex);
        m_configVersion = version;
    }
    // The version, or its absence, is published as the "Config version" parameter of every event;
    // an invalid QVariant removes it.
    ConfigEventLogger::shared()->setEventCommonParameterObject(version ? QVariant(*version) : QVariant(),
                                                               QStringLiteral("Config version"));
}

} // namespace velmorant
