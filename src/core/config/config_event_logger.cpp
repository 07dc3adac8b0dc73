/*
 * Keeps the process-wide logger in one mutex-guarded pointer, created on demand as a no-op that
 * drops every call.
 */
#include "config_event_logger.h"

#include <mutex>

namespace velmorant {

namespace {
class NoOpLogger final : public ConfigEventLogger
{
public:
    void log(const QString &, const QVariantMap &) override { }
    void logError(const platform::Error &, const std::optional<QString> &, const std::optional<QString> &,
                  bool) override
    {
    }
    void setEventCommonParameterObject(const QVariant &, const QString &) override { }
};

std::mutex g_mutex;
std::shared_ptr<ConfigEventLogger> g_logger;

} // namespace

std::shared_ptr<ConfigEventLogger> ConfigEventLogger::shared()
{
    std::lock_guard lock(g_mutex);
    // After install(nullptr), the next call creates a fresh no-op, so callers never receive null.
    if (!g_logger)
        g_logger = std::make_shared<NoOpLogger>();
    return g_logger;
}

std::shared_ptr<ConfigEventLogger> ConfigEventLogger::install(std::shared_ptr<ConfigEventLogger> logger)
{
    std::lock_guard lock(g_mutex);
    // The swap leaves the previous logger in the parameter, which is then returned. Anyone still
    // holding it keeps it alive.
    std::swap(g_logger, logger);
    return logger;
}

} // namespace velmorant
