/*
 * Passes the remote configuration's events and errors to the newer statistics helper. Its common
 * parameter goes to the older helper, which adds it to every event it logs.
 */
#include "statistics_config_event_logger.h"

#include "statistics_helper.h"
#include "statistics_helper_swift.h"

namespace velmorant {

void StatisticsConfigEventLogger::log(const QString &eventName, const QVariantMap &parameters)
{
    StatisticsHelperSwift::log(StatisticsHelperSwift::Event::custom(eventName), false, parameters);
}

void StatisticsConfigEventLogger::logError(const platform::Error &error, const std::optional<QString> &source,
                                           const std::optional<QString> &notes, bool isManaged)
{
    StatisticsHelperSwift::logError(error, source, notes, isManaged);
}

void StatisticsConfigEventLogger::setEventCommonParameterObject(const QVariant &object, const QString &key)
{
    // Stored in the helper's common parameters, which `getCommonParametersForEventName` adds to
    // each event.
    StatisticsHelper::setEventCommonParameterObject(object, key);
}

} // namespace velmorant
