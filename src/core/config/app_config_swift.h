#pragma once

#include "app_config_parameter.h"
#include "remote_configuration.h"

#include <QJsonValue>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>

namespace velmorant {

/// The newer configuration facade: the start-up fetch, lookups by parameter or key text, per-language
/// texts and the expansion of references to other parameters. Starts in default mode, so until a fetch
/// says otherwise the in-code defaults stand in for fetched values.
class AppConfigSwift
{
public:
    using Parameter = AppConfigSwiftParameter;
    using Completion = RemoteConfiguration::Completion;

    explicit AppConfigSwift(std::shared_ptr<RemoteConfiguration> configuration);

    static AppConfigSwift &shared();

    std::optional<QString> configVersion() const { return m_configuration->configVersion(); }
    bool useDefaultConfig() const;

    /// In default mode the registered default when the key has one; otherwise the service's value.
    platform::RemoteConfigValue remoteParameterValue(const QString &key) const;
    platform::RemoteConfigValue remoteParameterValue(Parameter parameter) const;
    /// The parameter's text parsed as JSON; when that gives nothing, outside default mode its registered
    /// default parsed the same way.
    std::optional<QJsonValue> remoteParameterJSON(Parameter parameter) const;

    /// The value's text, or, for a JSON object of texts whose first key is "en", the text of the first
    /// preferred language, of its base language or of "en".
    std::optional<QString> localizedParameterText(const platform::RemoteConfigValue &value) const;
    /// The value's text with every "%name@" replaced by the per-language text of the parameter "name";
    /// a reference whose parameter has no text stays as it is.
    std::optional<QString> expandParameterReferences(const platform::RemoteConfigValue &value) const;

    /// The start-up fetch: bounded by 15 s on the first fetch ever and by 5 s later.
    void fetchWithTimeout(Completion completion);
    void fetchAndActivate(Completion completion);

    /// The device's preferred languages, first preferred first ("pt-BR").
    QStringList preferredLanguages() const;
    /// Replaces the device's preferred languages for this instance (tests); none goes back to the system's.
    void setPreferredLanguages(std::optional<QStringList> languages);

private:
    std::shared_ptr<RemoteConfiguration> m_configuration;
    mutable std::mutex m_mutex;
    std::optional<QStringList> m_preferredLanguages;
};

} // namespace velmorant
