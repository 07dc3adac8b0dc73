#pragma once

#include "json_lines_log.h"
#include "usage_analytics_service.h"

#include <atomic>

namespace velmorant::platform {

/// The usage-analytics service kept on this device: once a session has started with a key, every call
/// becomes a line of "usage_analytics.jsonl" in the given folder. Before that, or when the key is
/// missing, nothing is kept. The key itself is never written.
class LocalUsageAnalyticsService final : public UsageAnalyticsService
{
public:
    static inline const QString fileName = QStringLiteral("usage_analytics.jsonl");

    explicit LocalUsageAnalyticsService(const QString &folder,
                                        qint64 maxBytes = JsonLinesLog::defaultMaxBytes);

    void setLocationReportingEnabled(bool enabled) override;
    void startSession(const QString &apiKey, const QVariantMap &launchOptions) override;
    void logEvent(const QString &name, const QVariantMap &parameters) override;
    void logTimedEventStart(const QString &name) override;
    void endTimedEvent(const QString &name) override;

    bool isSessionStarted() const { return m_sessionStarted; }
    const JsonLinesLog &log() const { return m_log; }

private:
    void write(const QString &type, const QString &name, const QVariantMap *parameters = nullptr);

    JsonLinesLog m_log;
    std::atomic_bool m_sessionStarted = false;
    std::atomic_bool m_locationReporting = true;
};

} // namespace velmorant::platform
