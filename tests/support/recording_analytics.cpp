/*
 * Provides fakes of the two analytics services, which append each call as an AnalyticsCall under a
 * mutex, so calls from any thread land in one ordered list. Readers copy the list under the lock
 * and filter the copy. ScopedRecordingAnalytics installs both fakes and puts the previous services
 * back when it ends.
 */
#include "recording_analytics.h"

namespace velmorant::test {

using Kind = AnalyticsCall::Kind;

namespace {
// Keeps only event calls, in their order. A null name keeps every event, and a given name keeps
// only the events with that exact name, so session starts and timed events never pass even when
// their name matches.
QList<AnalyticsCall> filtered(const QList<AnalyticsCall> &calls, const QString *name)
{
    QList<AnalyticsCall> result;
    for (const AnalyticsCall &call : calls) {
        if (call.kind == Kind::event && (!name || call.name == *name))
            result.append(call);
    }
    return result;
}
} // namespace

void RecordingUsageAnalytics::setLocationReportingEnabled(bool enabled)
{
    record({Kind::locationReporting, {}, {}, enabled});
}

void RecordingUsageAnalytics::startSession(const QString &apiKey, const QVariantMap &launchOptions)
{
    record({Kind::sessionStart, apiKey, launchOptions, false});
}

void RecordingUsageAnalytics::logEvent(const QString &name, const QVariantMap &parameters)
{
    record({Kind::event, name, parameters, false});
}

void RecordingUsageAnalytics::logTimedEventStart(const QString &name)
{
    record({Kind::timedEventStart, name, {}, false});
}

void RecordingUsageAnalytics::endTimedEvent(const QString &name)
{
    record({Kind::timedEventEnd, name, {}, false});
}

QList<AnalyticsCall> RecordingUsageAnalytics::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

QList<AnalyticsCall> RecordingUsageAnalytics::events() const
{
    // calls() copies the list under the lock, and the filtering runs on that copy without holding
    // the lock.
    return filtered(calls(), nullptr);
}

QList<AnalyticsCall> RecordingUsageAnalytics::eventsNamed(const QString &name) const
{
    return filtered(calls(), &name);
}

void RecordingUsageAnalytics::clear()
{
    std::lock_guard lock(m_mutex);
    m_calls.clear();
}

void RecordingUsageAnalytics::record(AnalyticsCall call)
{
    std::lock_guard lock(m_mutex);
    m_calls.append(std::move(call));
}

void RecordingMeasurement::setAnalyticsCollectionEnabled(bool enabled)
{
    std::lock_guard lock(m_mutex);
    m_collectionEnabled = enabled;
    // The flag records the new switch value.
    m_calls.append({Kind::collection, {}, {}, enabled});
}

void RecordingMeasurement::logEvent(const QString &name, const QVariantMap &parameters)
{
    std::lock_guard lock(m_mutex);
    // The flag is read under the same lock as the switch, so an event sent after
    // setAnalyticsCollectionEnabled(false) is flagged false. Collection starts off, so events sent
    // before any switch are flagged false as well.
    m_calls.append({Kind::event, name, parameters, m_collectionEnabled});
}

bool RecordingMeasurement::isCollectionEnabled() const
{
    std::lock_guard lock(m_mutex);
    return m_collectionEnabled;
}

QList<AnalyticsCall> RecordingMeasurement::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

QList<AnalyticsCall> RecordingMeasurement::events() const
{
    return filtered(calls(), nullptr);
}

QList<AnalyticsCall> RecordingMeasurement::eventsNamed(const QString &name) const
{
    return filtered(calls(), &name);
}

void RecordingMeasurement::clear()
{
    std::lock_guard lock(m_mutex);
    m_calls.clear();
}

// The fakes are members declared before the previous services, so they already exist when install
// runs. Install returns the service it replaces, which is kept for the destructor.
ScopedRecordingAnalytics::ScopedRecordingAnalytics()
    : m_previousUsage(platform::UsageAnalyticsService::install(m_usage))
    , m_previousMeasurement(platform::MeasurementService::install(m_measurement))
{
}

ScopedRecordingAnalytics::~ScopedRecordingAnalytics()
{
    platform::UsageAnalyticsService::install(m_previousUsage);
    platform::MeasurementService::install(m_previousMeasurement);
}

} // namespace velmorant::test
