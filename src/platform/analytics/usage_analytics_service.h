#pragma once

#include <QString>
#include <QVariantMap>
#include <memory>

namespace velmorant::platform {

/// The usage-analytics service: sessions opened with an API key, events with up to ten parameters, and
/// timed events. Safe from any thread.
class UsageAnalyticsService
{
public:
    /// Parameters the service keeps of one event; callers report events that carry more.
    static constexpr int maxParameterCount = 10;

    virtual ~UsageAnalyticsService() = default;

    virtual void setLocationReportingEnabled(bool enabled) = 0;
    /// Opens the session; without a valid key the service stays off and keeps nothing.
    virtual void startSession(const QString &apiKey, const QVariantMap &launchOptions) = 0;
    virtual void logEvent(const QString &name, const QVariantMap &parameters) = 0;
    virtual void logTimedEventStart(const QString &name) = 0;
    virtual void endTimedEvent(const QString &name) = 0;

    /// The service the app reports to: one that keeps nothing until the app installs a real one.
    static UsageAnalyticsService &shared();
    static std::shared_ptr<UsageAnalyticsService> sharedPointer();
    /// Installs a service for the whole process; returns the previous one.
    static std::shared_ptr<UsageAnalyticsService> install(std::shared_ptr<UsageAnalyticsService> service);
};

} // namespace velmorant::platform
