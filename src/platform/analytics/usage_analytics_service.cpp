/*
 * Gives the process one usage-analytics service through a ServiceSlot. Until install() stores a
 * real one, sharedPointer() and shared() yield a silent service whose five operations ignore their
 * arguments. install() swaps under the slot's mutex and returns the previous service, so a caller
 * still holding it keeps it alive.
 */
#include "usage_analytics_service.h"

#include "service_slot.h"

namespace velmorant::platform {

namespace {
// Stands in until the app installs its service, so that nothing logged before that goes anywhere.
class SilentUsageAnalyticsService final : public UsageAnalyticsService
{
public:
    void setLocationReportingEnabled(bool) override { }
    void startSession(const QString &, const QVariantMap &) override { }
    void logEvent(const QString &, const QVariantMap &) override { }
    void logTimedEventStart(const QString &) override { }
    void endTimedEvent(const QString &) override { }
};

ServiceSlot<UsageAnalyticsService, SilentUsageAnalyticsService> &analyticsSlot()
{
    static ServiceSlot<UsageAnalyticsService, SilentUsageAnalyticsService> instance;
    return instance;
}
} // namespace

UsageAnalyticsService &UsageAnalyticsService::shared()
{
    return *sharedPointer();
}

std::shared_ptr<UsageAnalyticsService> UsageAnalyticsService::sharedPointer()
{
    return analyticsSlot().get();
}

std::shared_ptr<UsageAnalyticsService>
UsageAnalyticsService::install(std::shared_ptr<UsageAnalyticsService> service)
{
    // Installing an empty pointer empties the slot, so the next get() makes a fresh silent
    // service.
    return analyticsSlot().exchange(std::move(service));
}

} // namespace velmorant::platform
