/*
 * Backs the process-wide measurement service with a ServiceSlot. shared() and sharedPointer()
 * return the slot's current service, and if none was installed the slot makes a silent one that
 * ignores every call. install() swaps a new service in and returns the previous one. The two
 * validators are plain checks that share no state with the slot.
 */
#include "measurement_service.h"

#include "service_slot.h"

namespace velmorant::platform {

namespace {
// Stands in until the app installs its service, so that nothing logged before that goes anywhere.
class SilentMeasurementService final : public MeasurementService
{
public:
    void setAnalyticsCollectionEnabled(bool) override { }
    void logEvent(const QString &, const QVariantMap &) override { }
};

ServiceSlot<MeasurementService, SilentMeasurementService> &measurementSlot()
{
    static ServiceSlot<MeasurementService, SilentMeasurementService> instance;
    return instance;
}
} // namespace

bool MeasurementService::isValidEventName(const QString &name)
{
    // For example, "app open" fails because of its space, and so does a 33-unit name, while
    // "app_open" passes.
    return !name.isEmpty() && name.size() <= maxEventNameLength && !name.contains(u' ');
}

bool MeasurementService::isValidParameterKey(const QString &key)
{
    return !key.isEmpty() && !key.contains(u' ');
}

MeasurementService &MeasurementService::shared()
{
    return *sharedPointer();
}

std::shared_ptr<MeasurementService> MeasurementService::sharedPointer()
{
    return measurementSlot().get();
}

std::shared_ptr<MeasurementService> MeasurementService::install(std::shared_ptr<MeasurementService> service)
{
    return measurementSlot().exchange(std::move(service));
}

} // namespace velmorant::platform
