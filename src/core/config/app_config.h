#pragma once

#include "remote_configuration.h"

#include <QJsonValue>
#include <QStringList>

#include <memory>
#include <optional>

namespace velmorant {

/// The older configuration facade: lookups by key text. Starts outside default mode, so until a fetch
/// says otherwise it answers with the service's values (fetched on an earlier launch, else the defaults).
class AppConfig
{
public:
    explicit AppConfig(std::shared_ptr<RemoteConfiguration> configuration);

    /// The shared instance; its creation registers the in-code defaults with the service.
    static AppConfig &sharedInstance();

    std::shared_ptr<platform::RemoteConfigService> config() const { return m_configuration->service(); }
    bool useDefaultConfig() const;

    /// In default mode the registered default, or nothing for a key without one; otherwise the service's
    /// value of the key.
    std::optional<platform::RemoteConfigValue> getObjectForKey(const QString &key) const;
    /// The value's text parsed as JSON; when it is missing or does not parse, outside default mode the
    /// registered default parsed the same way. Every result is a copy, so `isMutable` changes nothing here.
    std::optional<QJsonValue> getJSONObjectForKey(const QString &key, bool isMutable = false) const;

    /// "Followers", "Following", "WordCloud", "Dashboard".
    static QStringList getMenu();
    /// The full widget list without the given names, as pretty-printed JSON text.
    static QString getDashboardConfigurationItemWithExcludedWidgets(const QStringList &excludedWidgets);

private:
    std::shared_ptr<RemoteConfiguration> m_configuration;
};

} // namespace velmorant
