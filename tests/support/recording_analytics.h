#pragma once

#include "platform/analytics/measurement_service.h"
#include "platform/analytics/usage_analytics_service.h"

#include <QList>
#include <memory>
#include <mutex>

namespace velmorant::test {

/// One call an analytics service received.
struct AnalyticsCall
{
    enum class Kind { locationReporting, sessionStart, event, timedEventStart, timedEventEnd, collection };
    Kind kind = Kind::event;
    QString name; // event name; the API key for a session start
    QVariantMap parameters; // event parameters; the launch options for a session start
    bool flag = false; // the switch of locationReporting and collection; for the measurement
                       // service's events: whether collection was on when the event came
};

/// Usage-analytics service that records every call, from any thread.
class RecordingUsageAnalytics final : public platform::UsageAnalyticsService
{
public:
    void setLocationReportingEnabled(bool enabled) override;
    void startSession(const QString &apiKey, const QVariantMap &launchOptions) override;
    void logEvent(const QString &name, const QVariantMap &parameters) override;
    void logTimedEventStart(const QString &name) override;
    void endTimedEvent(const QString &name) override;

    QList<AnalyticsCall> calls() const;
    /// The logged events only, in order.
    QList<AnalyticsCall> events() const;
    QList<AnalyticsCall> eventsNamed(const QString &name) const;
    void clear();

private:
    void record(AnalyticsCall call);
    mutable std::mutex m_mutex;
    QList<AnalyticsCall> m_calls;
};

/// Measurement service that records every call, from any thread, and whether collection was on.
class RecordingMeasurement final : public platform::MeasurementService
{
public:
    void setAnalyticsCollectionEnabled(bool enabled) override;
    void logEvent(const QString &name, const QVariantMap &parameters) override;

    bool isCollectionEnabled() const;
    QList<AnalyticsCall> calls() const;
    QList<AnalyticsCall> events() const;
    QList<AnalyticsCall> eventsNamed(const QString &name) const;
    void clear();

private:
    mutable std::mutex m_mutex;
    bool m_collectionEnabled = false;
    QList<AnalyticsCall> m_calls;
};

/// Installs a recording fake of both services for the lifetime of the object, then restores the previous
/// ones.
class ScopedRecordingAnalytics
{
public:
    ScopedRecordingAnalytics();
    ~ScopedRecordingAnalytics();
    ScopedRecordingAnalytics(const ScopedRecordingAnalytics &) = delete;
    ScopedRecordingAnalytics &operator=(const ScopedRecordingAnalytics &) = delete;

    RecordingUsageAnalytics &usage() { return *m_usage; }
    RecordingMeasurement &measurement() { return *m_measurement; }

private:
    std::shared_ptr<RecordingUsageAnalytics> m_usage = std::make_shared<RecordingUsageAnalytics>();
    std::shared_ptr<RecordingMeasurement> m_measurement = std::make_shared<RecordingMeasurement>();
    std::shared_ptr<platform::UsageAnalyticsService> m_previousUsage;
    std::shared_ptr<platform::MeasurementService> m_previousMeasurement;
};

} // namespace velmorant::test
