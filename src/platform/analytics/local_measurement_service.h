#pragma once

#include "json_lines_log.h"
#include "measurement_service.h"

#include <atomic>

namespace velmorant::platform {

/// The measurement service kept on this device: while data collection is on, every event that keeps to
/// the service's name and key rules becomes a line of "measurement.jsonl" in the given folder. Data
/// collection starts off; events that arrive while it is off, or that break the rules, are not kept.
class LocalMeasurementService final : public MeasurementService
{
public:
    static inline const QString fileName = QStringLiteral("measurement.jsonl");

    explicit LocalMeasurementService(const QString &folder, qint64 maxBytes = JsonLinesLog::defaultMaxBytes);

    void setAnalyticsCollectionEnabled(bool enabled) override;
    void logEvent(const QString &name, const QVariantMap &parameters) override;

    bool isCollectionEnabled() const { return m_collectionEnabled; }
    const JsonLinesLog &log() const { return m_log; }

private:
    JsonLinesLog m_log;
    std::atomic_bool m_collectionEnabled = false;
};

} // namespace velmorant::platform
