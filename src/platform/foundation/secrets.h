#pragma once

#include <QString>

#include <optional>

namespace velmorant::platform {

/// The secrets the app needs at run time: the Twitter consumer key and secret and the usage-analytics
/// key. Each comes from its environment variable, else from the private settings file
/// ($XDG_CONFIG_HOME/velmorant/secrets.json, or the file named by VELMORANT_SECRETS_FILE), which is
/// ignored unless only its owner can read it. Values are never logged.
class Secrets
{
public:
    /// The secret stored under an information-file key ("TwitterConsumerKey", "TwitterConsumerSecret",
    /// "UsageAnalyticsAPIKey"), or none when it is not configured.
    static std::optional<QString> value(const QString &key);
    /// The private settings file consulted after the environment.
    static QString filePath();
};

} // namespace velmorant::platform
