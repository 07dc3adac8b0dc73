#pragma once

#include "core/config/config_event_logger.h"

namespace velmorant {

/// The remote configuration's logging, carried by the statistics: its events through the newer logger,
/// its common parameter ("Config version") into every event.
class StatisticsConfigEventLogger final : public ConfigEventLogger
{
public:
    void log(const QString &eventName, const QVariantMap &parameters) override;
    void logError(const platform::Error &error, const std::optional<QString> &source,
                  const std::optional<QString> &notes, bool isManaged) override;
    void setEventCommonParameterObject(const QVariant &object, const QString &key) override;
};

} // namespace velmorant
