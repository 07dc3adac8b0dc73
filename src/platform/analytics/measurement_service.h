#pragma once

#include <QString>
#include <QVariantMap>
#include <memory>

namespace velmorant::platform {

/// The measurement service: events by name with parameters. It collects nothing until data collection
/// is switched on (after the user's consent). Safe from any thread.
class MeasurementService
{
public:
    /// Longest event name the service accepts, in UTF-16 units.
    static constexpr int maxEventNameLength = 32;

    /// Whether the service accepts a name: non-empty, at most `maxEventNameLength` long, without spaces.
    static bool isValidEventName(const QString &name);
    /// Whether the service accepts a parameter key: non-empty and without spaces.
    static bool isValidParameterKey(const QString &key);

    virtual ~MeasurementService() = default;

    virtual void setAnalyticsCollectionEnabled(bool enabled) = 0;
    virtual void logEvent(const QString &name, const QVariantMap &parameters) = 0;

    /// The service the app reports to: one that keeps nothing until the app installs a real one.
    static MeasurementService &shared();
    static std::shared_ptr<MeasurementService> sharedPointer();
    /// Installs a service for the whole process; returns the previous one.
    static std::shared_ptr<MeasurementService> install(std::shared_ptr<MeasurementService> service);
};

} // namespace velmorant::platform
