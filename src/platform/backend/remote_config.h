#pragma once

#include "platform/foundation/error.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace velmorant::platform {

/// Where a configuration value came from.
enum class RemoteConfigSource { remote = 0, defaultValue = 1, none = 2 };

/// One resolved configuration value: its text (if it has one) read as text, number or flag.
class RemoteConfigValue
{
public:
    RemoteConfigValue() = default;
    RemoteConfigValue(std::optional<QString> text, RemoteConfigSource source)
        : m_text(std::move(text))
        , m_source(source)
    {
    }

    RemoteConfigSource source() const { return m_source; }
    /// The text, or none when the value has no text form (source none).
    const std::optional<QString> &text() const { return m_text; }
    QString stringValue() const { return m_text.value_or(QString()); }
    QByteArray dataValue() const { return stringValue().toUtf8(); }
    /// The text read as a number; 0 when it is not one.
    double numberValue() const;
    /// True for texts such as "true", "yes", "1" (case-insensitive); false otherwise.
    bool boolValue() const;

    friend bool operator==(const RemoteConfigValue &, const RemoteConfigValue &) = default;

private:
    std::optional<QString> m_text;
    RemoteConfigSource m_source = RemoteConfigSource::none;
};

/// Status of the last fetch; `noFetchYet` (0) until the first fetch on this installation has ended.
enum class RemoteConfigFetchStatus { noFetchYet = 0, success = 1, failure = 2, throttled = 3 };

enum class RemoteConfigFetchAndActivateStatus { successFetchedFromRemote, successUsingPreFetchedData, error };

struct RemoteConfigSettings
{
    double minimumFetchInterval = 3600.0; // seconds
    double fetchTimeout = 60.0; // seconds
};

/// The code of the error a throttled fetch fails with.
constexpr qint64 RemoteConfigErrorThrottled = 8002;
/// The code of the error of a fetch whose source gave no configuration (unreadable, not a JSON object).
constexpr qint64 RemoteConfigErrorInternalError = 8003;
inline const QString RemoteConfigErrorDomain = QStringLiteral("velmorant.remoteconfig");

/// The hosted remote-configuration service: in-code defaults, fetched values that are activated and kept
/// across launches, and the fetch itself. Safe from any thread; completions may arrive on any thread.
class RemoteConfigService
{
public:
    using FetchCompletion = std::function<void(RemoteConfigFetchAndActivateStatus, OptionalError)>;

    virtual ~RemoteConfigService() = default;

    /// Registers the in-code defaults (key -> value; texts, numbers, Booleans, JSON texts).
    virtual void setDefaults(const QHash<QString, QVariant> &defaults) = 0;
    /// The registered default of a key as a value of source default, or none.
    virtual std::optional<RemoteConfigValue> defaultValue(const QString &key) const = 0;
    /// The activated fetched value, else the registered default, else a value of source none.
    virtual RemoteConfigValue configValue(const QString &key) const = 0;
    virtual RemoteConfigFetchStatus lastFetchStatus() const = 0;
    virtual void setSettings(const RemoteConfigSettings &settings) = 0;
    virtual RemoteConfigSettings settings() const = 0;
    /// Fetches (unless throttled by the minimum interval) and activates; completes exactly once.
    virtual void fetchAndActivate(FetchCompletion completion) = 0;

    static RemoteConfigService &shared();
    static std::shared_ptr<RemoteConfigService> sharedPointer();
    static std::shared_ptr<RemoteConfigService> install(std::shared_ptr<RemoteConfigService> service);
};

} // namespace velmorant::platform
