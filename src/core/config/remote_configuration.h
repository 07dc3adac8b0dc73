#pragma once

#include "platform/backend/remote_config.h"

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace velmorant {

/// What the two configuration facades share: the service object with the in-code defaults registered,
/// the mode of each facade, the configuration version, the lookups and the fetch. The facades differ only
/// in their starting mode and in what a key without a default gives in default mode.
///
/// Lookups are safe from any thread. The fetch's outcome is applied on whatever thread the service
/// reports on, so the modes and the configuration version are read and written atomically.
class RemoteConfiguration : public std::enable_shared_from_this<RemoteConfiguration>
{
public:
    enum class Facade { older, newer };
    using Completion = std::function<void(platform::OptionalError)>;

    /// Takes the service (always made through std::make_shared: a fetch keeps its instance alive) and
    /// registers the in-code defaults with it. `appVersion` is the running app's
    /// version, which decides the default mode and the configuration version.
    RemoteConfiguration(std::shared_ptr<platform::RemoteConfigService> service, QString appVersion);

    /// The instance both shared facades use, over the process's service and the bundle's version.
    static const std::shared_ptr<RemoteConfiguration> &shared();

    const std::shared_ptr<platform::RemoteConfigService> &service() const { return m_service; }
    const QString &appVersion() const { return m_appVersion; }

    /// Whether the facade prefers the in-code defaults over the fetched values.
    bool useDefaultConfig(Facade facade) const;
    std::optional<QString> configVersion() const;

    /// The value of a key as the facade sees it: in default mode the registered default, where there is
    /// none nothing (older) or the service's value (newer); outside default mode the service's value.
    std::optional<platform::RemoteConfigValue> value(Facade facade, const QString &key) const;
    /// The facade's value of the key parsed as JSON; when that gives nothing, outside default mode the
    /// registered default parsed the same way. Texts that do not parse give nothing.
    std::optional<QJsonValue> json(Facade facade, const QString &key) const;

    /// Fetches and activates within 15 s on the first fetch ever and 5 s later. A time-out succeeds (the
    /// fetch runs on and still applies its values); any other outcome is the fetch's.
    void fetchWithTimeout(Completion completion);
    /// Fetches and activates, then applies the mode and the configuration version. A throttled fetch
    /// succeeds; any other failure gives the app's no-connection error.
    void fetchAndActivate(Completion completion);

private:
    void apply();

    const std::shared_ptr<platform::RemoteConfigService> m_service;
    const QString m_appVersion;
    std::atomic<bool> m_olderUseDefaultConfig {false};
    std::atomic<bool> m_newerUseDefaultConfig {true};
    mutable std::mutex m_mutex;
    std::optional<QString> m_configVersion;
};

} // namespace velmorant
