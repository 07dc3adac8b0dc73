#pragma once

#include "remote_config.h"

#include <QDateTime>
#include <memory>

namespace velmorant::platform {

/// The remote configuration without a hosted service: in-code defaults, and values fetched from a
/// configured source, a JSON object of key to value (texts stay texts, other values become their JSON
/// text). The activated values and the last fetch (status, time of the last success) are kept in
/// "remote_config.json" of its folder and survive restarts. A fetch from the source of the last successful
/// one, within the minimum fetch interval of it, reads nothing and succeeds with the values activated then;
/// a fetch without a source succeeds with no values; a fetch that has not ended after the fetch time-out
/// (on the shared scheduler) fails with a time-out error. Completions run on the main queue, except that of
/// a fetch within the interval, which runs at once on the caller's thread.
class EmbeddedRemoteConfig final : public RemoteConfigService
{
public:
    /// The environment variable that names the source when none is given.
    static constexpr const char *SourceVariable = "VELMORANT_REMOTE_CONFIG_URL";

    /// `folder` empty: nothing is kept. `source`: a local JSON file (a path or a file: URL) or an http(s)
    /// address; without one, the environment's, and when the environment names none (the variable is
    /// unset), the configuration shipped with the app (ShippedConfig). Empty (the variable set to nothing):
    /// no source, and the defaults alone apply.
    explicit EmbeddedRemoteConfig(const QString &folder, std::optional<QString> source = std::nullopt);
    ~EmbeddedRemoteConfig() override;

    static QString fileName() { return QStringLiteral("remote_config.json"); }

    QString source() const;
    /// The end of the last successful fetch, or none.
    std::optional<QDateTime> lastFetchTime() const;

    void setDefaults(const QHash<QString, QVariant> &defaults) override;
    std::optional<RemoteConfigValue> defaultValue(const QString &key) const override;
    RemoteConfigValue configValue(const QString &key) const override;
    RemoteConfigFetchStatus lastFetchStatus() const override;
    void setSettings(const RemoteConfigSettings &settings) override;
    RemoteConfigSettings settings() const override;
    void fetchAndActivate(FetchCompletion completion) override;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace velmorant::platform
