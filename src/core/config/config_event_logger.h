#pragma once

#include "platform/foundation/error.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace velmorant {

/// The three statistics calls the remote configuration makes. The statistics layer installs the real
/// logger at start-up; until then the calls go nowhere.
class ConfigEventLogger
{
public:
    virtual ~ConfigEventLogger() = default;

    /// Logs an event by its full name ("e_remoteConfigFetchTimeout"); Boolean parameters are sent as
    /// "Yes"/"No" by the logger.
    virtual void log(const QString &eventName, const QVariantMap &parameters) = 0;
    /// Logs an error event with its source, notes and whether the app handled it.
    virtual void logError(const platform::Error &error, const std::optional<QString> &source,
                          const std::optional<QString> &notes, bool isManaged)
        = 0;
    /// Sets a parameter carried by every event; an invalid value removes it.
    virtual void setEventCommonParameterObject(const QVariant &object, const QString &key) = 0;

    /// The installed logger, kept alive for as long as the caller holds it.
    static std::shared_ptr<ConfigEventLogger> shared();
    /// Installs the logger for the whole process and returns the previous one; null restores the no-op.
    static std::shared_ptr<ConfigEventLogger> install(std::shared_ptr<ConfigEventLogger> logger);
};

} // namespace velmorant
